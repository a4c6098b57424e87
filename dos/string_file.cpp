#include "dos/string_file.h"

#include <cstring>

#include "dos/stamp.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kLastString = kStringCount - 1;
constexpr size_t kMaxLength = 255;
constexpr size_t kMostRead = 1 << 20; // far beyond what 16-bit offsets reach

std::string in_dir(const std::string& dir, const char* name) {
    return resolve_nocase(join_path(dir.c_str(), name));
}

// The size of an open file, leaving it positioned at its start.
long file_size(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    std::rewind(file);
    return size;
}

} // namespace

bool build_string_index(std::string_view text, std::string& index_bytes) {
    index_bytes.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        if (pos > 0xFFFF) return false;
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        size_t length = end - pos;
        if (end < text.size() && length > 0 && text[end - 1] == '\r') --length; // the CR of CR LF
        length = std::min(length, kMaxLength);
        index_bytes.push_back(static_cast<char>(pos & 0xFF));
        index_bytes.push_back(static_cast<char>(pos >> 8));
        index_bytes.push_back(static_cast<char>(length));
        pos = next;
    }
    return true;
}

DosStringFile::DosStringFile(const std::string& program_dir, DosConsole& console)
    : str_path_(in_dir(program_dir, "SCRIVLET.STR")), idx_path_(in_dir(program_dir, "SCRIVLET.IDX")), console_(console) {}

void DosStringFile::fail(const std::string& first_line) {
    failed_ = true;
    str_.close();
    idx_.close();
    console_.write(first_line + "\r\n" + kTextProgramAborted + "\r\n");
    // The message was not saved, so the board must not be told it was.
    console_.end_program(1);
}

bool DosStringFile::rebuild() {
    idx_.close();
    str_.close();
    File source = File::open_read(str_path_.c_str());
    if (!source) {
        fail(kTextCouldNotFind + str_path_);
        return false;
    }
    ReplacingFile index;
    if (!index.open(idx_path_.c_str())) {
        fail(kTextCouldNotWriteTo + idx_path_);
        return false;
    }
    constexpr size_t kNoticeLength = sizeof kTextIndexing - 1;
    console_.write(kTextIndexing);

    std::string text;
    char chunk[4096];
    size_t got;
    while (text.size() <= kMostRead && (got = std::fread(chunk, 1, sizeof chunk, source.get())) > 0) {
        text.append(chunk, got);
    }
    std::string records;
    const bool fits = !std::ferror(source.get()) && text.size() <= kMostRead && build_string_index(text, records);
    const bool written = fits && index.write(records.data(), records.size()) && index.commit();
    console_.write(std::string(kNoticeLength, '\b') + std::string(kNoticeLength, ' ') + std::string(kNoticeLength, '\b'));
    if (!fits) {
        fail(str_path_ + kTextTooLargeToIndex);
        return false;
    }
    if (!written) {
        fail(kTextCouldNotWriteTo + idx_path_);
        return false;
    }
    return true;
}

bool DosStringFile::open_files() {
    bool rebuilt = false;
    if (is_stale(idx_path_.c_str(), str_path_.c_str()) || !file_exists(idx_path_.c_str())) {
        if (!rebuild()) return false;
        rebuilt = true;
    }
    if (!rebuilt) {
        // Stamps can't tell every change (a file copied in with an old date):
        // an index that does not describe the string file as it is now is
        // made again before any text is read through it.
        std::string text, expected, stored;
        if (read_file(str_path_, text, kMostRead) && build_string_index(text, expected) &&
            (!read_file(idx_path_, stored, expected.size()) || stored != expected)) {
            if (!rebuild()) return false;
        }
    }
    str_ = File::open_read(str_path_.c_str());
    idx_ = File::open_read(idx_path_.c_str());
    if (!str_) {
        fail(kTextCouldNotFind + str_path_);
        return false;
    }
    if (!idx_) {
        fail(kTextCouldNotWriteTo + idx_path_);
        return false;
    }
    opened_ = true;
    return true;
}

bool DosStringFile::read_string(int number, bool& beyond) {
    beyond = false;
    unsigned char record[3];
    if (std::fseek(idx_.get(), static_cast<long>(number) * 3, SEEK_SET) != 0 ||
        std::fread(record, 1, 3, idx_.get()) != 3) {
        beyond = true;
        return false;
    }
    const long offset = record[0] | record[1] << 8;
    const size_t length = record[2];
    const long size = file_size(str_.get());
    if (size < 0 || offset + static_cast<long>(length) > size) return false;

    // The record must name a whole line: a line end (or the file's start)
    // just before it, the text free of line ends, and a line end (or the
    // file's end) just after it unless the line was cut at 255.
    char bytes[kMaxLength + 2];
    const long from = offset > 0 ? offset - 1 : 0;
    const size_t wanted = static_cast<size_t>(offset - from) + length + 1;
    if (std::fseek(str_.get(), from, SEEK_SET) != 0) return false;
    const size_t got = std::fread(bytes, 1, wanted, str_.get());
    if (got + 1 < wanted) return false;
    const char* line = bytes + (offset - from);
    if (offset > 0 && bytes[0] != '\n') return false;
    if (std::memchr(line, '\n', length) != nullptr) return false;
    if (length < kMaxLength && got == wanted && line[length] != '\r' && line[length] != '\n') return false;
    if (length < kMaxLength && got == wanted && line[length] == '\r' && offset + static_cast<long>(length) + 1 < size) {
        // A CR that is text and not the CR of a line end would have been
        // counted in the length.
        char after = 0;
        if (std::fread(&after, 1, 1, str_.get()) != 1 || after != '\n') return false;
    }
    std::memcpy(text_, line, length);
    text_[length] = 0;
    return true;
}

const char* DosStringFile::text(int number) {
    const char* read = read_text(number);
    if (number < 0 || number > kLastString) return "";
    // Each number keeps its own copy, so that a text stays as it was while
    // another is looked up (a prompt drawn over a status line that needs
    // texts of its own).
    std::array<char, 256>& slot = slots_[static_cast<size_t>(number)];
    copy_text(slot.data(), read, static_cast<int>(slot.size()));
    return slot.data();
}

const char* DosStringFile::read_text(int number) {
    text_[0] = 0;
    if (number < 0 || number > kLastString || failed_) return text_;
    if (!opened_ && !open_files()) return text_;
    bool beyond = false;
    if (read_string(number, beyond)) return text_;
    // String 148 is the empty text; a file that stops before it is whole.
    if (beyond && number == kLastString) return text_;
    // The index may be older than the file in ways the stamps can't show:
    // make it again from the file and try once more.
    opened_ = false;
    if (!rebuild() || !open_files()) return text_;
    if (read_string(number, beyond)) return text_;
    if (beyond) {
        fail(str_path_ + kTextHoldsNoString + std::to_string(number));
    } else {
        fail(idx_path_ + kTextDoesNotMatch + str_path_);
    }
    text_[0] = 0;
    return text_;
}
