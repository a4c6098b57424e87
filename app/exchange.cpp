/*
 * Reads caller facts from up to three text files into one CallerInfo and writes the editing result
 * back in one of two layouts. Each reader gives read_lines a lambda that picks fields by line
 * number, so a line's position alone decides its meaning. The readers share information_present:
 * read_door32_sys looks at it before reading, so it has to run after the other two for their
 * caller to win. The writer works from its arguments alone.
 */
#include "app/exchange.h"

#include <algorithm>
#include <cstring>

#include "util/files.h"
#include "util/text.h"
#include "platform/platform.h"

namespace {

// Exchange file lines keep at most 255 characters.
constexpr int kExchangeLineSize = 256;

// Calls take(number, text) for each line of the file up to max_lines, and
// returns the number of lines read; 0 when the file can't be opened.
template <typename Take>
int read_lines(const char* path, int max_lines, Take take) {
    File file = File::open_read(path);
    if (!file) return 0;
    // One buffer serves every line, so take has to copy what it wants to keep.
    char buffer[kExchangeLineSize];
    int number = 0;
    while (number < max_lines) {
        int length = read_text_line(file.get(), buffer, sizeof buffer);
        // Only a negative length ends the loop; an empty line has length 0 and still counts, which
        // keeps later line numbers right.
        if (length < 0) break;
        ++number;
        take(number, buffer, length);
    }
    return number;
}


} // namespace

void caller_info_reset(CallerInfo& info) {
    // Clearing by bytes works only while CallerInfo holds plain data; a std::string member would
    // break it.
    std::memset(&info, 0, sizeof info);
    info.time_left = -1;
}

void read_editor_inf(const char* path, CallerInfo& info) {
    int lines = read_lines(path, 9, [&](int number, char* text, int length) {
        std::string_view line(text, static_cast<size_t>(length));
        switch (number) {
        case 1: copy_text(info.title, line, sizeof info.title); break;
        case 2: copy_text(info.destination, line, sizeof info.destination); break;
        case 3: info.user_number = parse_int(line); break;
        case 4: copy_text(info.alias, line, sizeof info.alias); break;
        case 5: copy_text(info.real_name, line, sizeof info.real_name); break;
        case 6: info.security_level = parse_int(line); break;
        case 7: info.flags = parse_int(line); break;
        default: break; // lines 8 and 9 mean nothing to the editor
        }
    });
    // The flag depends on the number of lines, not on their content. A two-line file still leaves
    // its title and destination in info, but does not set the flag.
    if (lines >= 3) info.information_present = true;
}

void read_chain_txt(const char* path, CallerInfo& info) {
    int lines = read_lines(path, 16, [&](int number, char* text, int length) {
        std::string_view line(text, static_cast<size_t>(length));
        switch (number) {
        case 1: info.user_number = parse_int(line); break;
        case 2: copy_text(info.alias, line, sizeof info.alias); break;
        case 3: copy_text(info.real_name, line, sizeof info.real_name); break;
        case 11: info.security_level = parse_int(line); break;
        // Taken as seconds unchanged, while read_door32_sys has to multiply its minutes by 60.
        case 16: info.time_left = parse_int(line); break;
        default: break;
        }
    });
    if (lines >= 3) info.information_present = true;
}

bool read_door32_sys(const char* path, CallerInfo& info, int32_t& comm_type, int32_t& handle) {
    // Set before the file is opened, so a missing file leaves 0 and -1 along with the false
    // result.
    comm_type = 0;
    handle = -1;
    // A caller already delivered by EDITOR.INF or CHAIN.TXT is kept: this
    // file then only contributes the connection and the time left.
    const bool had_caller = info.information_present;
    int lines = read_lines(path, 11, [&](int number, char* text, int) {
        int length = trim_blanks(text);
        std::string_view line(text, static_cast<size_t>(length));
        switch (number) {
        case 1: comm_type = parse_int(line); break;
        case 2: handle = parse_int(line); break;
        case 5:
            if (!had_caller) info.user_number = parse_int(line);
            break;
        case 6:
            if (!had_caller) copy_text(info.real_name, line, sizeof info.real_name);
            break;
        case 7:
            if (!had_caller) copy_text(info.alias, line, sizeof info.alias);
            break;
        case 8:
            if (!had_caller) info.security_level = parse_int(line);
            break;
        case 9: {
            // Widened before multiplying: 40,000,000 minutes make 2,400,000,000 seconds, more than
            // an int32_t holds, and are clamped to 2,147,483,647.
            int64_t seconds = int64_t{parse_int(line)} * 60;
            info.time_left = static_cast<int32_t>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
            break;
        }
        default: break; // speed, board name and lines 10-11 are not used
        }
    });
    if (lines >= 7 && !had_caller) info.information_present = true;
    // Independent of the caller fields: a file of two lines returns true without setting
    // information_present.
    return lines >= 2;
}

bool write_result_file(const Profile& profile, const char* exchange_dir, int32_t result_setting, const char* title, bool anonymous) {
    if (result_setting != 1 && result_setting != 2) return false;
    char kept_title[128];
    copy_text(kept_title, title ? title : "", sizeof kept_title);

    char bytes[256] = {};
    int length = 0;
    const char* name = nullptr;
    if (result_setting == 1) {
        name = "RESULT.ED";
        length = format_text(bytes, sizeof bytes, "%d\r\n%s\r\n%s %s %s\r\n", anonymous ? 1 : 0, kept_title,
                             "Scrivlet", profile.version, profile.release_date);
    } else {
        // A fixed record of 83 bytes: length byte, 80 bytes of title padded
        // with zeros, a zero, and the anonymous flag.
        name = "FEDIT.INF";
        // At most 80 bytes, so the title never reaches the zero at offset 81 or the flag at 82.
        // "Hello" gives 5 at offset 0, its letters at 1 to 5, and zeros from the cleared array up
        // to 81.
        size_t n = std::min<size_t>(std::strlen(kept_title), 80);
        bytes[0] = static_cast<char>(n);
        std::memcpy(bytes + 1, kept_title, n);
        bytes[82] = anonymous ? 1 : 0;
        length = 83;
    }

    ReplacingFile file;
    // The order matters: commit is reached only after open and the whole write have succeeded.
    return file.open(join_path(exchange_dir, name).c_str()) && file.write(bytes, static_cast<size_t>(length)) && file.commit();
}
