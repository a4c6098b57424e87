// Starting other programs and waiting for them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/handle.h"

// Runs `command` through the command interpreter (the one COMSPEC names when
// it is set and not empty, else /bin/sh) and waits for it to end.  With a
// null or empty command the interpreter runs alone, interactively.  A
// `terminal` other than kNoHandle becomes the command's standard input, output
// and error (the process's own streams may be a caller's pipes); kNoHandle
// keeps the process's streams.  No other descriptor or handle is passed on.  While the
// command runs, the terminal's interrupt and quit keys reach only the
// command.  Returns its exit status 0-255, 128 + the signal number when a
// signal ended it, or -1 when it could not be started.
int process_run_command(const char* command, IoHandle terminal);

// Where and how process_spawn starts a program.
struct SpawnOptions {
    std::string directory;                // its current directory (relative: from the process's own); empty: the same
    std::vector<std::string> environment; // "NAME=value" entries added to the process's environment
    // Away from the process's terminal: no controlling terminal or console,
    // the standard streams on the null device.
    bool detached = false;
};

// Starts arguments[0] with those arguments (no search of PATH; a relative
// path counts from the process's current directory, wherever the program
// starts), with the process's standard streams (unless detached) and `keep`
// (kNoHandle: none) under its own number or value; no other descriptor or
// handle is passed on.  Returns the process id, or -1.
long process_spawn(const std::vector<std::string>& arguments, IoHandle keep, const SpawnOptions& options = {});

// Whether the process started by process_spawn has ended: 1 ended, with its
// exit status in `exit_status` (128 + the signal number when a signal ended
// it); 0 still running (only when `block` is false); -1 no such process.
int process_wait(long pid, bool block, int& exit_status);

// A command batch as this system's interpreter reads it: the line that
// starts every batch (may be empty), the end of each line, and the command
// that runs the batch file at `path` (false when it does not fit in `size`).
const char* batch_prologue();
const char* batch_line_end();
bool batch_command(const char* path, char* out, size_t size);
