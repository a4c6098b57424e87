// Any bytes as a string file and its index (the first byte says where the
// one ends and the other begins), the index newer than the string file: every
// lookup gives the true line or, when the file can't be indexed, nothing.
// Never a wrong text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "dos/string_file.h"
#include "fuzz/dos_console.h"

namespace {

const std::filesystem::path& work_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("scrivlet-fuzz-strings-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(made);
        std::atexit([] { std::filesystem::remove_all(work_dir()); });
        return made;
    }();
    return dir;
}

void put(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The true text of every line, as the index would describe it.
std::string true_line(std::string_view text, int number) {
    size_t pos = 0;
    for (int n = 0; n < number; ++n) {
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) return {};
        pos = end + 1;
    }
    if (pos >= text.size()) return {};
    size_t end = text.find('\n', pos);
    const bool has_end = end != std::string_view::npos;
    if (!has_end) end = text.size();
    size_t length = end - pos;
    if (has_end && length > 0 && text[end - 1] == '\r') --length;
    std::string line(text.substr(pos, std::min<size_t>(length, 255)));
    return line.substr(0, line.find('\0')); // a text ends at its first 0 byte
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = std::min<size_t>(data[0] * 3u, input.size());
    const std::string_view index = input.substr(0, split);
    const std::string_view text = input.substr(split);

    const std::filesystem::path& dir = work_dir();
    put(dir / "SCRIVLET.STR", text);
    put(dir / "SCRIVLET.IDX", index);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(dir / "SCRIVLET.STR", now - std::chrono::hours(1));
    std::filesystem::last_write_time(dir / "SCRIVLET.IDX", now);

    QuietConsole console;
    DosStringFile strings(dir.string(), console);
    for (int number = -1; number <= 149; ++number) {
        const std::string got = strings.text(number);
        if (console.ended >= 0) {
            if (!got.empty()) std::abort();
            break;
        }
        if (number < 0 || number > 148) {
            if (!got.empty()) std::abort();
            continue;
        }
        if (got != true_line(text, number)) std::abort();
    }
    return 0;
}
