/*
 * Runs each *.DEF and *.KEY file that the directory listing yields through the settings or key
 * reader and prints what comes of it. check_mode_run writes the title and directory, then lists
 * the two patterns in turn, passing one Tally through list_files as the context pointer.
 * check_entry adds each file's result to that Tally, and the closing line and exit code are taken
 * from it.
 */
#include "config/check_mode.h"

#include <cstring>
#include <string>
#include <vector>

#include "util/files.h"
#include "util/text.h"
#include "config/keys.h"
#include "config/settings.h"
#include "config/string_numbers.h"
#include "config/strings.h"

namespace {

struct Tally {
    std::string dir;
    int files = 0;
    int problems = 0;
};

// Directories and names without a dot are passed over before anything is printed or counted.
int check_entry(const char* name, bool is_directory, void* context) {
    auto* tally = static_cast<Tally*>(context);
    const char* dot = std::strrchr(name, '.');
    if (is_directory || !dot) return 0;

    char line[600];
    format_text(line, sizeof line, "Working on %s\r\n", name);
    write_stdout(line);

    const std::string path = tally->dir + name;
    int result;
    if (compare_nocase(dot, ".DEF") == 0) {
        // A fresh object for each file, so that nothing read from one carries over into the next.
        Settings scratch;
        settings_reset(scratch);
        result = settings_read(path.c_str(), scratch, true);
    } else {
        KeyBindings scratch;
        result = keys_read(path.c_str(), scratch, true);
        if (result >= 0) {
            format_text(line, sizeof line, "  %d key bindings: %s\r\n", scratch.count(), scratch.description);
            write_stdout(line);
        }
        keys_clear(scratch);
    }
    if (result > 0) tally->problems += result;
    ++tally->files;
    return 0;
}

} // namespace

int check_mode_run(const Profile& profile, StringSource* strings, const char* config_dir) {
    write_stdout(string_by_number(strings, kStringCheckTitle));
    write_stdout("\r\n");
    write_stdout(string_by_number(strings, kStringConfigDir));
    write_stdout(" ");
    write_stdout(config_dir);
    write_stdout("\r\n");

    Tally tally;
    // File names and patterns are appended to this directly, so config_dir must end with its
    // separator.
    tally.dir = config_dir;
    for (const char* pattern : {"*.DEF", "*.KEY"}) {
        const std::string wildcard = tally.dir + pattern;
        list_files(wildcard.c_str(), check_entry, &tally);
    }

    char closing[256];
    format_text(closing, sizeof closing,
                "%d file(s), %d problem(s).  (The %s version reads the text files\r\n"
                "directly, so no .SET/.KBD files are written.)\r\nDone!\r\n",
                tally.files, tally.problems, profile.build_name);
    write_stdout(closing);
    return tally.problems > 0 ? 1 : 0;
}
