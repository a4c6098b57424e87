/*
 * Lays a picture out as bytes and stores it under the first numbered name that can be claimed,
 * going round the numbers at most once.
 */
#include "dos/screen_file.h"

#include <algorithm>

#include "platform/dir_ops.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr int kNumbers = 1000;

std::string screen_file_name(const std::string& program_dir, int number) {
    char name[16];
    // The double remainder keeps the number in 0..999 even for a negative count: -1 gives 999, and
    // 1000 gives 000.
    format_text(name, static_cast<int>(sizeof name), "SCREEN.%03d", ((number % kNumbers) + kNumbers) % kNumbers);
    return program_dir + name;
}

} // namespace

std::string dos_screen_save(const std::string& program_dir, int& count, const DosLocalScreen::Picture& picture) {
    std::string bytes;
    bytes.reserve(picture.cells.size() * 2 + 2);
    for (const ConsoleCell& cell : picture.cells) {
        bytes += static_cast<char>(cell.ch);
        bytes += static_cast<char>(cell.attr);
    }
    bytes += static_cast<char>(std::clamp(picture.column, 0, DosLocalScreen::kColumns - 1));
    bytes += static_cast<char>(std::clamp(picture.row, 0, DosLocalScreen::kMaxRows - 1));
    for (int tried = 0; tried < kNumbers; ++tried) {
        // The count moves on before the outcome is known, so the next save starts past this name
        // even if this one fails.
        const std::string path = screen_file_name(program_dir, count++);
        ReplacingFile file;
        if (!file.open(path.c_str()) || !file.write(bytes.data(), bytes.size())) return {};
        if (file.commit_new()) return path;
        // Only a name another node holds is a reason to try the next.
        if (!path_exists(path.c_str())) return {};
    }
    // All 1000 names were held.
    return {};
}
