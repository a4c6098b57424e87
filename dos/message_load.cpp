/*
 * Puts the loading of a message file into words: a bar of block characters for the progress, and a
 * failure kind that dos_check_message_path finds and dos_load_failure_lines turns into text.
 */
#include "dos/message_load.h"

#include "util/files.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr char kFilled = '\xdb';
constexpr char kShaded = '\xb0';

} // namespace

std::string dos_progress_bar(int64_t done, int64_t total) {
    // This also keeps a total of 0 away from the division below.
    if (total < kProgressCells) return {};
    const int64_t clamped = done < 0 ? 0 : (done > total ? total : done);
    // 50 of 200 bytes give 50 * 20 / 200 = 5 filled cells and 15 shaded ones. The clamped value
    // keeps the subtraction from going below 0.
    const auto filled = static_cast<size_t>(clamped * kProgressCells / total);
    return std::string(filled, kFilled) + std::string(static_cast<size_t>(kProgressCells) - filled, kShaded);
}

DosLoadFailure dos_check_message_path(const char* path) {
    switch (message_path_state(path)) {
    case MessagePath::invalid: return DosLoadFailure::invalid_path;
    case MessagePath::unreadable: return DosLoadFailure::unreadable;
    default: return DosLoadFailure::none;
    }
}

std::vector<std::string> dos_load_failure_lines(DosLoadFailure failure, const char* path) {
    const std::string name = path != nullptr ? path : "";
    switch (failure) {
    case DosLoadFailure::invalid_path: return {name + kTextInvalidPath};
    case DosLoadFailure::unreadable: return {kTextUnreadable + (" \"" + name + "\"."), kTextAccessDenied, kTextFirstParameter};
    default: return {};
    }
}
