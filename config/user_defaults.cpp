#include "config/user_defaults.h"

#include <cstring>
#include <string>
#include <string_view>

#include "util/files.h"
#include "util/text.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace {

// The longest line this file's writer produces is a tagline line of 160
// bytes that all need escaping: "T1=" and 160 times "\xHH", 643 characters.
// Reading keeps lines up to that length, so that a tagline full of colour
// codes comes back whole; anything longer is cut.
constexpr int kLineSize = 3 + (kTaglineLineSize - 1) * 4 + 1;

int32_t file_number(int32_t user_number) { return user_number < 2 ? 1 : user_number; }

// The stored text of a fixed buffer, never running past the buffer even when
// a caller left it unterminated.
template <size_t N>
std::string_view stored_text(const char (&text)[N]) {
    return std::string_view(text, strnlen(text, N - 1));
}

// "\x" and two hexadecimal digits give one byte; everything else, a lone
// backslash included, stands for itself.  A decoded zero byte is dropped,
// as it would silently end the line there.
void decode_tagline(std::string_view value, char (&out)[kTaglineLineSize]) {
    int kept = 0;
    for (size_t i = 0; i < value.size() && kept < kTaglineLineSize - 1;) {
        if (const int escaped = hex_escape_at(value, i); escaped >= 0) {
            const char byte = static_cast<char>(escaped);
            i += 4;
            if (byte != 0) out[kept++] = byte;
            continue;
        }
        out[kept++] = value[i++];
    }
    out[kept] = 0;
}

std::string render(const Profile& profile, const UserDefaults& d, int32_t user_number) {
    // A key file name is a single line; anything after a line feed would
    // turn into a line of its own and could set another key.
    std::string key_file(stored_text(d.KEYFILE));
    if (size_t cut = key_file.find('\n'); cut != std::string::npos) key_file.resize(cut);
    char head[256];
    std::string out;
    format_text(head, sizeof head, "; Scrivlet/%s user defaults for user #%ld\r\n", profile.build_name,
                static_cast<long>(file_number(user_number)));
    out += head;
    format_text(head, sizeof head, "HEADER=%d\r\nHEIGHT=%d\r\nINSERT=%d\r\nKEYSPEED=%d\r\nKEYFILE=%s\r\n",
                static_cast<int>(d.HEADER), static_cast<int>(d.HEIGHT), d.INSERT != 0 ? 1 : 0,
                static_cast<int>(d.KEYSPEED), key_file.c_str());
    out += head;
    format_text(head, sizeof head, "REPLY=%d\r\nTAGPROMPT=%d\r\nTAGMODE=%d\r\nROTATE=%d\r\n",
                static_cast<int>(d.REPLY), d.TAGPROMPT != 0 ? 1 : 0, static_cast<int>(d.TAGMODE),
                static_cast<int>(d.ROTATE));
    out += head;
    // Only a caller who made the choice has the line, so that everybody
    // else's file stays as it always was.
    if (d.ANSIEXT >= 0) {
        format_text(head, sizeof head, "ANSIEXT=%d\r\n", d.ANSIEXT != 0 ? 1 : 0);
        out += head;
    }
    for (int tag = 0; tag < kTaglineCount; ++tag) {
        int lines = d.tagline_lines[tag];
        if (lines < 0) lines = 0;
        if (lines > kTaglineMaxLines) lines = kTaglineMaxLines;
        for (int line = 0; line < lines; ++line) {
            out += 'T';
            out += static_cast<char>('1' + tag);
            out += '=';
            append_hex_escaped(out, stored_text(d.taglines[tag][line]));
            out += "\r\n";
        }
    }
    return out;
}

// HEADER names one of five header modes.  The remainder is taken the
// mathematical way, so a negative value from a hand-edited file still lands
// in 0..4 (-1 gives 4) and the modes repeat the same way on both sides of 0.
int32_t header_mode(int32_t value) {
    int32_t mode = value % 5;
    return mode < 0 ? mode + 5 : mode;
}

void apply_line(UserDefaults& d, std::string_view key, std::string_view value) {
    auto is = [&](const char* name) {
        return key.size() == std::strlen(name) && compare_nocase_n(key.data(), name, static_cast<int>(key.size())) == 0;
    };
    if (key.size() == 2 && (key[0] == 'T' || key[0] == 't') && key[1] >= '1' && key[1] <= '3') {
        int tag = key[1] - '1';
        int& lines = d.tagline_lines[tag];
        if (lines < kTaglineMaxLines) decode_tagline(value, d.taglines[tag][lines++]);
    } else if (is("HEADER")) {
        d.HEADER = header_mode(parse_int(value));
    } else if (is("HEIGHT")) {
        d.HEIGHT = parse_int(value);
    } else if (is("INSERT")) {
        d.INSERT = parse_int(value) != 0;
    } else if (is("KEYSPEED")) {
        d.KEYSPEED = parse_int(value);
    } else if (is("KEYFILE")) {
        copy_text(d.KEYFILE, value, sizeof d.KEYFILE);
    } else if (is("REPLY")) {
        d.REPLY = parse_int(value);
    } else if (is("TAGPROMPT")) {
        d.TAGPROMPT = parse_int(value) != 0;
    } else if (is("TAGMODE")) {
        d.TAGMODE = parse_int(value);
    } else if (is("ROTATE")) {
        d.ROTATE = parse_int(value);
    } else if (is("ANSIEXT")) {
        int32_t choice = parse_int(value);
        d.ANSIEXT = choice < 0 ? -1 : choice != 0;
    }
}

} // namespace

void user_defaults_reset(UserDefaults& d) {
    std::memset(&d, 0, sizeof d);
    d.INSERT = 1;
    d.ANSIEXT = -1;
}

std::string user_defaults_file_name(const char* user_dir, int32_t user_number) {
    char name[24];
    format_text(name, sizeof name, "%ld.INI", static_cast<long>(file_number(user_number)));
    return join_path(user_dir, name);
}

void user_defaults_read(UserDefaults& d, const char* user_dir, int32_t user_number) {
    user_defaults_reset(d);
    File file = File::open_read(user_defaults_file_name(user_dir, user_number).c_str());
    if (!file) return;
    char line[kLineSize];
    while (read_text_line(file.get(), line, sizeof line) >= 0) {
        std::string_view text(line);
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        apply_line(d, text.substr(0, equals), text.substr(equals + 1));
    }
}

bool user_defaults_write(const Profile& profile, const UserDefaults& d, const char* user_dir, int32_t user_number) {
    std::string dir = user_dir ? user_dir : "";
    const std::string path = user_defaults_file_name(user_dir, user_number);
    if (!dir.empty() && !dir_exists(dir.c_str()) && make_dir(dir.c_str()) != 0) return false;

    // A full disk or a crash must leave the old file whole.
    ReplacingFile out;
    std::string contents = render(profile, d, user_number);
    return out.open(path.c_str()) && out.write(contents.data(), contents.size()) && out.commit();
}
