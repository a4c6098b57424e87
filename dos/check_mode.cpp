/*
 * Compiles the .DEF files of CONFIG and then its .KEY files, stopping at the first that fails, so
 * a faulty settings file leaves every key file untouched. The console question comes first because
 * its answer sets the detail level of the one DosTables object that all the files share. Each
 * pattern's names are gathered and sorted before its first file is compiled.
 */
#include "dos/check_mode.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "config/string_numbers.h"
#include "dos/tables.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/text.h"

namespace {

struct Found {
    std::vector<std::string> names;
};

int collect(const char* name, bool is_directory, void* context) {
    // Directories are skipped, and so are names without a dot, so each name kept has an extension
    // to cut off later.
    if (!is_directory && std::string_view(name).find('.') != std::string_view::npos) {
        static_cast<Found*>(context)->names.emplace_back(name);
    }
    return 0;
}

// The files matching the pattern, in name order so that every run reports
// them alike.
std::vector<std::string> files_matching(const std::string& dir, const char* pattern) {
    Found found;
    const std::string wildcard = dir + pattern;
    list_files(wildcard.c_str(), collect, &found);
    std::sort(found.names.begin(), found.names.end(),
              [](const std::string& a, const std::string& b) { return compare_nocase(a.c_str(), b.c_str()) < 0; });
    return found.names;
}

} // namespace

int dos_check_mode(const std::string& program_dir, StringSource& strings, DosConsole& console) {
    std::string config_dir = join_path(program_dir.c_str(), "CONFIG");
    // File names are appended to this directory as they are, here and in files_matching, so it
    // must end in a separator.
    if (config_dir.back() != '\\' && config_dir.back() != '/') config_dir += kPathSeparator;

    console.write("\r\n\r\n");
    console.write(std::string(strings.text(kStringCheckTitle)) + "\r\n\r\n");
    console.write(std::string(strings.text(kStringConfigDir)) + " " + config_dir + "\r\n\r\n");
    console.write(std::string(strings.text(kStringDetailedQuestion)) + " ");
    char answer = 0;
    // Any other key is ignored and the loop reads again; lower-case y and n count because the key
    // is upper-cased first.
    while (answer != 'Y' && answer != 'N') {
        const int key = console.read_key();
        // With no keyboard at all, the short report is the safe answer.
        answer = key < 0 ? 'N' : upper_ascii(static_cast<char>(key));
    }
    console.write(std::string(1, answer) + "\r\n");
    const bool detailed = answer == 'Y';

    DosTables tables(config_dir, strings, console);
    tables.set_detailed(detailed);
    for (const char* pattern : {"*.DEF", "*.KEY"}) {
        // The third character tells the patterns apart: 'D' in "*.DEF", 'K' in "*.KEY".
        const bool settings = pattern[2] == 'D';
        for (const std::string& file : files_matching(config_dir, pattern)) {
            if (detailed) console.write("\r\n");
            console.write("Working on " + file + "\r\n");
            if (detailed) console.write("\r\n");
            // Cuts at the last dot only, so "A.B.DEF" is compiled under the name "A.B".
            const std::string name = file.substr(0, file.rfind('.'));
            const int result = settings ? tables.compile_settings(name.c_str()) : tables.compile_keys(name.c_str());
            if (result == kCompiled) continue;
            if (result == kSourceUnreadable) console.write("Could not read " + std::string(config_dir) + file + "\r\n");
            if (result == kWriteFailed) {
                console.write("Could not write " + tables.path_of(name, settings ? ".SET" : ".KBD") + "\r\n");
            }
            // Any result but kCompiled ends the run here, including those for which no message is
            // written above.
            return 1;
        }
    }
    console.write("\r\nDone!\r\n");
    return 0;
}
