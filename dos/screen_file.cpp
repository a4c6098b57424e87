#include "dos/screen_file.h"

#include <algorithm>
#include <utility>

#include "util/files.h"
#include "util/text.h"

namespace {

constexpr int kNumbers = 1000;

size_t picture_bytes(int rows) { return static_cast<size_t>(rows) * DosLocalScreen::kColumns * 2 + 2; }

} // namespace

std::string dos_screen_file_name(const std::string& program_dir, int number) {
    char name[16];
    format_text(name, static_cast<int>(sizeof name), "SCREEN.%03d", ((number % kNumbers) + kNumbers) % kNumbers);
    return program_dir + name;
}

bool dos_screen_save(const std::string& path, const DosLocalScreen::Picture& picture) {
    std::string bytes;
    bytes.reserve(picture.cells.size() * 2 + 2);
    for (const ConsoleCell& cell : picture.cells) {
        bytes += static_cast<char>(cell.ch);
        bytes += static_cast<char>(cell.attr);
    }
    bytes += static_cast<char>(std::clamp(picture.column, 0, DosLocalScreen::kColumns - 1));
    bytes += static_cast<char>(std::clamp(picture.row, 0, DosLocalScreen::kMaxRows - 1));
    ReplacingFile file;
    return file.open(path.c_str()) && file.write(bytes.data(), bytes.size()) && file.commit();
}

bool dos_screen_load(const std::string& path, int rows, DosLocalScreen::Picture& picture) {
    std::string bytes;
    const size_t expected = picture_bytes(rows);
    if (rows <= 0 || !read_file(path, bytes, expected + 1) || bytes.size() != expected) return false;
    DosLocalScreen::Picture read;
    read.cells.resize(static_cast<size_t>(rows) * DosLocalScreen::kColumns);
    for (size_t i = 0; i < read.cells.size(); ++i) {
        read.cells[i].ch = static_cast<unsigned char>(bytes[2 * i]);
        read.cells[i].attr = static_cast<uint8_t>(bytes[2 * i + 1]);
    }
    read.column = std::min<int>(static_cast<unsigned char>(bytes[expected - 2]), DosLocalScreen::kColumns - 1);
    read.row = std::min<int>(static_cast<unsigned char>(bytes[expected - 1]), rows - 1);
    picture = std::move(read);
    return true;
}
