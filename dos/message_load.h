// What the DOS program says while it loads the board's message file: the
// progress bar of a file worth one, and why a file can't be had.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bar's cells; a file smaller than this shows none.
constexpr int kProgressCells = 20;

// The bar after `done` of `total` bytes: filled cells for what is read,
// shaded ones for the rest.
std::string dos_progress_bar(int64_t done, int64_t total);

enum class DosLoadFailure { none, invalid_path, unreadable };

// Whether the message file at `path` can be loaded (message_path_state): a
// path where no file can be is no valid file name; a file that is there but
// can't be opened can't be read.  A missing file where one can be made is a
// new message.
DosLoadFailure dos_check_message_path(const char* path);

// The lines that tell the sysop and the caller why the run ends.
std::vector<std::string> dos_load_failure_lines(DosLoadFailure failure, const char* path);
