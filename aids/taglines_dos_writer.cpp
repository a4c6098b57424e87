#include "aids/taglines_dos_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr char kCentre = 2;
constexpr char kColourMarker = 3;
constexpr char kBackspaceMark = 14;
constexpr char kAltColourMarker = 16;
constexpr char kLineBreak = 13;
constexpr char kOptionalMark = 4;
// What stands between the message and the personal tagline when the board
// names no divider file.
constexpr const char* kDefaultDivider = "-----";

bool defined(const TagRecord& record, int number) { return record.taglines[number - 1][0] != '\0'; }

// The rotation byte names the last tagline used, 1 to 3; anything else
// starts again at 1.
uint8_t next_rotation(uint8_t rotation) { return rotation >= 1 && rotation < kTaglineCount ? rotation + 1 : 1; }

// The optional-line mark a board that trims taglines reads.
std::string mark(bool marks, char level) {
    if (!marks) return {};
    return {kOptionalMark, level};
}

// The first line of a text file, without its line end; false when the file
// can't be read.
bool first_line(const std::string& path, std::string& out) {
    File file = File::open_read(path.c_str());
    if (!file) return false;
    char line[kTaglineFileLineMax + 1];
    if (read_text_line(file.get(), line, static_cast<int>(sizeof line)) < 0) return false;
    out = line;
    return true;
}

std::string board_tagline(const DosTaglineChoice& c, const std::string& name, bool marks) {
    File file = File::open_read(join_path(c.program_dir.c_str(), name.c_str()).c_str());
    if (!file) return {};
    std::string out = "\r\n";
    char line[kTaglineFileLineMax + 1];
    char level = '8';
    while (read_text_line(file.get(), line, static_cast<int>(sizeof line)) >= 0) {
        out += mark(marks, level);
        out += line;
        out += "\r\n";
        if (level > '1') --level;
    }
    return out;
}

// The caller's flag bit 0 and DISABLE.TAG switch off every kind of tagline
// BBSDISABLE does not name (1 personal, 2 board).
bool switched_off(const DosTaglineChoice& c, int32_t kind) {
    return ((c.caller_flags & 1) != 0 || c.disable_file) && c.settings->BBSDISABLE != kind;
}

bool none_at_all(const DosTaglineChoice& c) { return c.anonymous || c.message_existed || c.board_tag_file; }

// Whether a personal tagline may go on the message, the caller's answer
// to the question aside.
bool personal_possible(const DosTaglineChoice& c) {
    return !none_at_all(c) && c.settings->TAG == 0 && !switched_off(c, 1) &&
           dos_destination_listed(c.program_dir, c.settings->NOPERSON, c.destination) == 0;
}

bool personal_allowed(const DosTaglineChoice& c) { return personal_possible(c) && !c.declined; }

bool board_allowed(const DosTaglineChoice& c) {
    return !none_at_all(c) && c.settings->BBSTAG == 0 && !switched_off(c, 2) &&
           dos_destination_listed(c.program_dir, c.settings->NOTAG, c.destination) == 0;
}

} // namespace

bool dos_has_tagline(const TagRecord& record) {
    for (int n = 1; n <= kTaglineCount; ++n)
        if (defined(record, n)) return true;
    return false;
}

int dos_choose_tagline(TagRecord& record, RandomSource& random) {
    if (record.mode == kTagModeSkipOnce) {
        // Once only: the mode kept in the rotation byte is back for the
        // next message.
        record.mode = record.rotation <= kTagModeRandom ? record.rotation : 0;
        return 0;
    }
    std::array<bool, kTaglineCount> there{};
    for (int n = 1; n <= kTaglineCount; ++n) there[static_cast<size_t>(n - 1)] = defined(record, n);
    // The rotation byte holds the tagline used last (1 to 3): the next one
    // on is where the rotation goes on.
    const int index = pick_tagline(record.mode, there, next_rotation(record.rotation) - 1, random);
    if (record.mode == kTagModeRotate || record.mode == kTagModeRandom) {
        // With none there, the rotation still steps on.
        if (index >= 0 || record.mode == kTagModeRotate) {
            record.rotation = index >= 0 ? static_cast<uint8_t>(index + 1) : next_rotation(record.rotation);
        }
    }
    return index + 1;
}

int dos_destination_listed(const std::string& program_dir, const char* name, const char* destination) {
    if (name == nullptr || name[0] == '\0') return 0;
    File list = File::open_read(join_path(program_dir.c_str(), name).c_str());
    if (!list) return 0;
    const std::string_view where = destination != nullptr ? destination : "";
    char line[kTagListLineMax + 1];
    while (read_text_line(list.get(), line, static_cast<int>(sizeof line)) >= 0) {
        std::string fragment(line);
        fragment.erase(std::remove(fragment.begin(), fragment.end(), '"'), fragment.end());
        if (!fragment.empty() && where.find(fragment) != std::string_view::npos) return 1;
    }
    return 0;
}

std::string dos_personal_tagline_bytes(std::string_view tagline, bool marks) {
    // Every "/C:" with text after it becomes the centring byte first.
    std::string text;
    for (size_t i = 0; i < tagline.size(); ++i) {
        if (i + 3 < tagline.size() && tagline[i] == '/' && upper_ascii(tagline[i + 1]) == 'C' && tagline[i + 2] == ':') {
            text += kCentre;
            i += 2;
            continue;
        }
        text += tagline[i];
    }
    std::string out = mark(marks, '9');
    int column = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        if (c == kLineBreak) {
            out += "\r\n";
            column = 1;
            if (i + 1 < text.size()) out += mark(marks, '9');
        } else if (c == kBackspaceMark) {
            out += '\b';
            --column;
        } else if (c == kColourMarker || c == kAltColourMarker) {
            out += kColourMarker;
            --column;
        } else if (c == kCentre || (b >= 32 && b != 127)) {
            out += c;
            ++column;
        }
    }
    // The column alone can't tell whether the line is open: backspaces and
    // colour codes take it back to 1 after text, and a mark may stand alone.
    // The message must never end mid-line, so close whatever is open.
    if (column != 1 || (!out.empty() && !out.ends_with("\r\n"))) out += "\r\n";
    return out;
}

bool dos_asks_tagline(const DosTaglineChoice& choice, bool tag_prompt, const TagRecord& record) {
    return tag_prompt && personal_possible(choice) && dos_has_tagline(record);
}

std::string dos_tagline_tail(const DosTaglineChoice& c, TagRecord& record, RandomSource& random,
                             DosTaglineKinds* kinds) {
    DosTaglineKinds written;
    const bool marks = c.settings->BBS == 1 || c.settings->BBS == 3;
    std::string out;
    int personal = 0;
    if (record.mode == kTagModeSkipOnce) {
        dos_choose_tagline(record, random);
    } else if (personal_allowed(c)) {
        personal = dos_choose_tagline(record, random);
    }
    if (personal != 0) {
        std::string divider = kDefaultDivider;
        if (c.settings->DIVIDER[0] != '\0') {
            std::string line;
            if (first_line(join_path(c.program_dir.c_str(), c.settings->DIVIDER), line)) divider = line;
        }
        out += mark(marks, '9') + divider + "\r\n";
        out += dos_personal_tagline_bytes(record.taglines[personal - 1], marks);
        written.personal = true;
    }
    if (board_allowed(c)) {
        const std::vector<std::string> files = board_tagline_files(c.program_dir.c_str());
        if (!files.empty()) {
            out += board_tagline(c, files[random.next() % files.size()], marks);
            written.board = true;
        }
    }
    if (kinds != nullptr) *kinds = written;
    return out;
}

bool dos_is_board_tag_file(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (name.size() < 7) return false;
    const std::string upper = upper_ascii_copy(name);
    return begins_with(upper, "BBS") && ends_with(upper, ".TAG");
}
