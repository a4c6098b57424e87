// The platform layer's file operations on real files, the same on every
// system the editor is built for: the atomic replace, temporary files,
// directory listing, names found in any letter case, the queries the
// installer makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dir_ops.h"
#include "platform/file_time.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(PlatformFiles, ReplaceMovesTheNewFileOverTheOldInOneStep) {
    TempDir dir;
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "over an old file" : "a new file");
        const std::string target = dir.file("MSGTMP");
        fs::remove(target);
        if (existed) dir.write("MSGTMP", "old\r\n");
        std::string temp;
        std::FILE* file = create_temp_file(dir.path(), temp);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(fs::path(temp).parent_path(), fs::path(dir.path()));
        ASSERT_GE(std::fputs("new\r\nbytes\r\n", file), 0);
        EXPECT_TRUE(sync_file(file));
        std::fclose(file);
        EXPECT_TRUE(replace_file(temp.c_str(), target.c_str()));
        EXPECT_EQ(dir.read("MSGTMP"), "new\r\nbytes\r\n");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"MSGTMP"});
    }
    // Nothing to move: the target stays as it was.
    EXPECT_FALSE(replace_file(dir.file("missing").c_str(), dir.file("MSGTMP").c_str()));
    EXPECT_EQ(dir.read("MSGTMP"), "new\r\nbytes\r\n");
}

TEST(PlatformFiles, PlacingANewFileNeverReplacesOne) {
    TempDir dir;
    dir.write("SCREEN.000", "another node's");
    for (const char* name : {"SCREEN.000", "SCREEN.001"}) {
        SCOPED_TRACE(name);
        std::string temp;
        std::FILE* file = create_temp_file(dir.path(), temp);
        ASSERT_NE(file, nullptr);
        ASSERT_GE(std::fputs("mine", file), 0);
        std::fclose(file);
        const bool free = std::string(name) == "SCREEN.001";
        EXPECT_EQ(place_new_file(temp.c_str(), dir.file(name).c_str()), free);
        EXPECT_EQ(dir.read(name), free ? "mine" : "another node's");
        EXPECT_EQ(path_exists(temp.c_str()), !free);
        remove_file(temp.c_str());
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"SCREEN.000", "SCREEN.001"}));
    // Only a plain file may be read to its end without waiting.
    EXPECT_TRUE(path_is_regular_file(dir.file("SCREEN.000").c_str()));
    EXPECT_FALSE(path_is_regular_file(dir.path().c_str()));
    EXPECT_FALSE(path_is_regular_file(dir.file("missing").c_str()));
}

TEST(PlatformFiles, TemporaryFilesAreNewEachTime) {
    TempDir dir;
    std::string first;
    std::string second;
    std::FILE* a = create_temp_file(dir.path(), first);
    std::FILE* b = create_temp_file(dir.path(), second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::fclose(a);
    std::fclose(b);
    EXPECT_NE(first, second);
    EXPECT_TRUE(path_is_file(first.c_str()));
    EXPECT_TRUE(remove_file(first.c_str()));
    EXPECT_FALSE(path_exists(first.c_str()));
    EXPECT_EQ(create_temp_file(dir.file("no such directory"), first), nullptr);
}

int collect(const char* name, bool is_directory, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(name) + (is_directory ? "/" : ""));
    return 0;
}

TEST(PlatformFiles, DirectoriesAreListedAndQueried) {
    TempDir dir;
    dir.write("ONE.TXT", "1");
    dir.write("two.txt", "22");
    ASSERT_EQ(create_dir(dir.file("SUB").c_str()), 0);
    EXPECT_EQ(create_dir(dir.file("SUB").c_str()), -1);
    std::vector<std::string> names;
    scan_dir(dir.path().c_str(), collect, &names);
    std::sort(names.begin(), names.end());
    // ".." may be listed or not; "." never is.
    names.erase(std::remove(names.begin(), names.end(), "../"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ONE.TXT", "SUB/", "two.txt"}));

    EXPECT_TRUE(path_is_dir(dir.file("SUB").c_str()));
    EXPECT_FALSE(path_is_file(dir.file("SUB").c_str()));
    EXPECT_TRUE(can_enter_dir(dir.file("SUB").c_str()));
    EXPECT_EQ(file_size(dir.file("two.txt").c_str()), 2);
    EXPECT_EQ(file_size(dir.file("none").c_str()), -1);
    EXPECT_TRUE(same_file(dir.file("ONE.TXT").c_str(), dir.file("SUB/../ONE.TXT").c_str()));
    EXPECT_FALSE(same_file(dir.file("ONE.TXT").c_str(), dir.file("two.txt").c_str()));
    LocalTime when{};
    EXPECT_TRUE(file_modified_local(dir.file("ONE.TXT").c_str(), when));
    EXPECT_GE(when.year, 2020);
    EXPECT_FALSE(file_modified_local(dir.file("none").c_str(), when));
}

// A sysop's copy of a system file may have any letter case; the file found
// keeps the name it has, so that a file written back through another
// spelling is not renamed.
TEST(PlatformFiles, NamesAreFoundInAnyCaseAsTheyAreOnDisk) {
    TempDir dir;
    ASSERT_EQ(create_dir(dir.file("Config").c_str()), 0);
    dir.write("Config/Default.Key", "x");
    for (const char* spelling : {"CONFIG/DEFAULT.KEY", "config/default.key", "Config/Default.Key"}) {
        SCOPED_TRACE(spelling);
        const std::string found = resolve_nocase(dir.file(spelling));
        EXPECT_TRUE(path_is_file(found.c_str()));
        EXPECT_EQ(fs::path(found).filename(), "Default.Key");
    }
    EXPECT_EQ(resolve_nocase(dir.file("CONFIG/NONE.KEY")), dir.file("CONFIG/NONE.KEY"));
}

} // namespace
