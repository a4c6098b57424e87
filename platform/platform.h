// The operating system, seen through the few operations the editor needs.
// Nothing outside platform/ calls the OS directly, so that a Windows build can
// supply its own implementation of this header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Full path of the running executable; empty when it cannot be had.
std::string program_path();

// The command line as one raw string, on a system that hands programs their
// command line unsplit (the program splits it by its own rules); false where
// the system has split it already and main's arguments are the ones to use.
bool platform_command_line(std::string& out);

// Milliseconds from an arbitrary start; wraps around like a 32-bit counter.
uint32_t tick_ms();
// Pauses; a stop asked for (see platform_stop_requested) ends the pause
// within a second.
void sleep_ms(int milliseconds);

struct LocalTime {
    int year;    // e.g. 2026
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;  // 0..59
    int second;  // 0..59
    int weekday; // 0 = Sunday
};
LocalTime local_time();
// The wall clock: seconds since 1970, UTC.
int64_t wall_clock_seconds();
// The local time of a moment given as seconds since 1970 (UTC).
LocalTime local_time_at(int64_t seconds);

// Value of an environment variable, or nullptr when it is not set.
const char* get_env(const char* name);

// Whether text for the process's terminal is to be written in UTF-8, as the
// locale's environment says (the first of LC_ALL, LC_CTYPE and LANG that is
// set decides, as in the C library).
bool locale_is_utf8();

// Writes bytes to standard output; does nothing when there is none.
void write_stdout_bytes(const char* data, size_t length);

// The entry types seen by the file helpers.
bool path_is_file(const char* path);
bool path_is_dir(const char* path);
// Nothing is at `path`, and a file could be made there by that name: its
// directory exists, and the system takes the name (not too long, nothing in
// it that the system refuses).
bool path_is_free(const char* path);
// A plain file on a disk: no directory, device, pipe or socket, so that it
// can be read to its end without waiting on anything.
bool path_is_regular_file(const char* path);
int create_dir(const char* path); // 0 on success, -1 on failure

// System files are named in upper case, but on a case-sensitive file system a
// sysop may have copied them, and their directories, in any case.  Returns
// `path` itself when it names an entry; else the path with every component
// that is missing as written replaced by the first entry of its directory
// whose name matches it ignoring ASCII case; else `path` unchanged.  Where
// the file system ignores case itself, the last component of an entry that
// exists takes the case it has there.
std::string resolve_nocase(const std::string& path);

// Calls callback(name, is_directory, context) for every entry of `directory`
// (empty: the current directory; found in any letter case) except "."; stops when the callback
// returns non-zero.  Returns the number of entries passed to the callback.
using DirCallback = int (*)(const char* name, bool is_directory, void* context);
int scan_dir(const char* directory, DirCallback callback, void* context);

// Durable replacement of a file: flush `file` to the device, then move `from`
// over `to` in one step (the old `to` stays intact if anything fails).
bool sync_file(std::FILE* file);
bool replace_file(const char* from, const char* to);
// Moves `from` to `to` in one step only when nothing has that name yet;
// false (`from` left as it is) when the name is taken or the move fails.
bool place_new_file(const char* from, const char* to);
// Gives `to` the permission bits of `from`; false when either is missing.
bool copy_permissions(const char* from, const char* to);
// Creates a new, empty, uniquely named file in `directory` (empty: current)
// and opens it for binary writing; returns nullptr on failure.  The file
// gets the usual permissions of a new file, or with `owner_only` those that
// let the user the program runs as alone read and write it.
std::FILE* create_temp_file(const std::string& directory, std::string& name_out, bool owner_only = false);
bool remove_file(const char* path);

// Emits the console's simple beep (the link has its own, see link/).
void console_beep();

// The separator that joins directory and file names on this system.
extern const char kPathSeparator;

// Ends the process at once with the code, without running destructors
// (for the out-of-memory path, where nothing more may be allocated).  The
// restore hook runs first.
[[noreturn]] void platform_exit(int code);

// A stop asked for from outside: the termination, hang-up and interrupt
// signals only set a flag, which every wait and retry loop of the editor
// reads as a lost link, so that a run ends through its normal way out.  The
// broken-pipe signal is ignored for the editor's own writes.  This one flag
// serves every program and every wait of the platform layer.
void platform_catch_stop_signals();
bool platform_stop_requested();
// Sets the flag as the signals do.
void platform_request_stop();
// Once a program has wound up after a stop: ends the process by the signal
// that asked for it, as it would have ended had the signal not been caught.
// Returns when no signal asked for a stop.
void platform_end_by_stop_signal();

// What puts the terminals back as they were found (the local console's
// modes and screen).  One hook; every way out runs it, platform_exit and the
// out-of-memory exit included, and running it again does nothing until a
// hook is set anew.  It must be safe to run from any point of the program.
using RestoreHook = void (*)(void* context);
void platform_set_restore(RestoreHook hook, void* context);
void platform_run_restore();
