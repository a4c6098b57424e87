// The Windows programs of the cross build under Wine, for the tests that
// run them beside the native build: where they are, how Wine names them,
// and the -stdio road that both builds travel.
//
// A pipe from this system's side can't be peeked into from inside Wine, so
// the -stdio caller's keys come through a pipe the Windows command
// interpreter makes ("type keys | scrivlet.exe ...").
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

inline std::string windows_dir() {
    const char* dir = std::getenv("SCRIVLET_WINDOWS_DIR");
    return dir ? dir : "";
}

inline std::string wine() {
    const char* path = std::getenv("SCRIVLET_WINE");
    return path ? path : "wine";
}

// A path of this system as Wine names it (Z: is /).
inline std::string windows_path(const std::string& path) {
    std::string named = "Z:" + path;
    for (char& ch : named)
        if (ch == '/') ch = '\\';
    return named;
}

// A Windows program of the program directory.
inline std::string windows_program(const std::string& name) { return windows_path(windows_dir() + "/" + name); }

// The files a session leaves in `dir`, by name, bytes and all.
inline std::vector<std::pair<std::string, std::string>> files_of(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "keys")
            files.emplace_back(entry.path().filename().string(), TempDir::read_file(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

struct StdioRun {
    ProgramResult result;
    std::vector<std::pair<std::string, std::string>> files;
};

// The editor on a message in a fresh directory, the caller's keys on its
// standard input all at once: natively, or the Windows build under Wine.
inline StdioRun run_stdio(const std::string& keys, bool windows) {
    TempDir dir;
    dir.write("keys", keys);
    const std::string switches = " MSGTMP 80 24 200 -stdio -nolocal";
    StdioRun run;
    if (windows)
        run.result = run_program({"cmd", "/c", "type keys | " + windows_program("scrivlet.exe") + switches}, dir.path(),
                                 wine());
    else
        run.result = run_program({"-c", "exec '" + editor_program() + "'" + switches + " < keys"}, dir.path(), "/bin/sh");
    run.files = files_of(dir.path());
    return run;
}
