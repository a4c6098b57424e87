/*
 * Turns lines such as TABSTOP:[8] into fields of a Settings record. settings_read cuts each line
 * into a name and a bracketed value, find_field looks the name up in kFields, and apply converts
 * the value as the row's kind says and stores it through the row's member pointer. Only fields
 * named in the file change, so a caller who needs a complete record calls settings_reset first.
 * The value parsers can also be called alone with a DOS grammar; the settings file itself is read
 * with their Win32 rules.
 */
#include "config/settings.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "util/files.h"
#include "util/text.h"
#include "platform/file.h"

namespace {

// Line, name and value limits of the file notation.  Longer lines, names and
// values are cut, never rejected.
constexpr int kLineSize = 512;
constexpr int kNameSize = 64;
// Counts a place for a terminator, so 399 characters of a value are used.
constexpr int kValueSize = 400;

// The kind picks the conversion in apply and also which pointer of a Field must be set: Chars
// needs chars, Text needs text and text_size, Lines needs none, and the rest need number.
enum class Kind { YesNo, Integer, Text, Chars, Modifiers, Lines, TabStop, ColorFormat, DraftDays };

// One row of the settings table. apply uses the pointer its kind calls for without a null check,
// so build rows with the helpers below rather than by hand.
struct Field {
    const char* name;
    Kind kind;
    int32_t Settings::*number = nullptr;
    CharSet Settings::*chars = nullptr;
    // A function instead of a member pointer, because char[512] and char[64] members have
    // different types and could not share one pointer type.
    char* (*text)(Settings&) = nullptr;
    int text_size = 0;
};

constexpr Field number_field(const char* name, Kind kind, int32_t Settings::*member) {
    Field field{name, kind};
    field.number = member;
    return field;
}

constexpr Field chars_field(const char* name, CharSet Settings::*member) {
    Field field{name, Kind::Chars};
    field.chars = member;
    return field;
}

// The member is a template argument so that the lambda captures nothing and converts to a plain
// function pointer.
template <auto Member>
constexpr Field text_field(const char* name) {
    using Array = std::remove_reference_t<decltype(std::declval<Settings&>().*Member)>;
    Field field{name, Kind::Text};
    field.text = [](Settings& settings) -> char* { return settings.*Member; };
    // std::extent_v gives 0 for a reference, which is why Array has its reference removed first.
    // The size is 64 for PREFIX and 512 for DIVIDER.
    field.text_size = static_cast<int>(std::extent_v<Array>);
    return field;
}

// Tried in this order; each name is unique, so the order only matters to a
// reader who wants to find a setting.
constexpr Field kFields[] = {
    number_field("BBSTAG", Kind::YesNo, &Settings::BBSTAG),
    number_field("TAG", Kind::YesNo, &Settings::TAG),
    number_field("MONO", Kind::Integer, &Settings::MONO),
    chars_field("MCI", &Settings::MCI),
    chars_field("COLORS", &Settings::COLORS),
    Field{"LINES", Kind::Lines},
    number_field("KEYBOARD", Kind::Integer, &Settings::KEYBOARD),
    number_field("CHATKEY", Kind::Modifiers, &Settings::CHATKEY),
    number_field("DOSKEY", Kind::Modifiers, &Settings::DOSKEY),
    text_field<&Settings::DIVIDER>("DIVIDER"),
    text_field<&Settings::NOTAG>("NOTAG"),
    text_field<&Settings::NOPERSON>("NOPERSON"),
    number_field("SETUP", Kind::Integer, &Settings::SETUP),
    number_field("RESULT", Kind::Integer, &Settings::RESULT),
    number_field("REPLY", Kind::Integer, &Settings::REPLY),
    number_field("WARNTIME", Kind::Integer, &Settings::WARNTIME),
    number_field("ABORTTIME", Kind::Integer, &Settings::ABORTTIME),
    number_field("ESCTICKS", Kind::Integer, &Settings::ESCTICKS),
    number_field("SCRIVLETMACROS", Kind::YesNo, &Settings::SCRIVLETMACROS),
    number_field("QUOTER", Kind::Integer, &Settings::QUOTER),
    text_field<&Settings::PREFIX>("PREFIX"),
    number_field("PERSONALDICT", Kind::YesNo, &Settings::PERSONALDICT),
    number_field("LOCAL", Kind::YesNo, &Settings::LOCAL),
    number_field("DIRECTVIDEO", Kind::YesNo, &Settings::DIRECTVIDEO),
    number_field("SCROLL", Kind::YesNo, &Settings::SCROLL),
    number_field("COLORTITLE", Kind::YesNo, &Settings::COLORTITLE),
    number_field("BBS", Kind::Integer, &Settings::BBS),
    text_field<&Settings::DICTDIR>("DICTDIR"),
    number_field("CHATMODE", Kind::Integer, &Settings::CHATMODE),
    number_field("CURSOR", Kind::YesNo, &Settings::CURSOR),
    text_field<&Settings::INSDIR>("INSDIR"),
    number_field("TABSTOP", Kind::TabStop, &Settings::TABSTOP),
    number_field("FOSSIL", Kind::Integer, &Settings::FOSSIL),
    number_field("COMPORT", Kind::Integer, &Settings::COMPORT),
    number_field("ADDSL", Kind::Integer, &Settings::ADDSL),
    number_field("MOUSE", Kind::YesNo, &Settings::MOUSE),
    number_field("BBSDISABLE", Kind::Integer, &Settings::BBSDISABLE),
    number_field("COLORFMT", Kind::ColorFormat, &Settings::COLORFMT),
    number_field("SOFTCR", Kind::YesNo, &Settings::SOFTCR),
    number_field("OPTLINES", Kind::YesNo, &Settings::OPTLINES),
    number_field("BAUD", Kind::Integer, &Settings::BAUD),
    number_field("ANSIEXT", Kind::YesNo, &Settings::ANSIEXT),
    number_field("UTF8", Kind::Integer, &Settings::UTF8),
    number_field("SPELLRANK", Kind::YesNo, &Settings::SPELLRANK),
    number_field("DRAFTS", Kind::YesNo, &Settings::DRAFTS),
    number_field("DRAFTDAYS", Kind::DraftDays, &Settings::DRAFTDAYS),
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One end of a character-set item at value[pos]: "#" and digits give that
// code modulo 256 (folded digit by digit, so any length is safe); anything
// else is the character itself.  A "#" without a digit is "#" in the Win32
// grammar and code 0 in the DOS grammar.
unsigned char read_set_end(std::string_view value, size_t& pos, Grammar grammar) {
    // Needs pos inside the value. Every path moves pos on by at least one, which is what lets the
    // loop in parse_char_set end.
    if (value[pos] == '#' && grammar == Grammar::Dos && (pos + 1 >= value.size() || !is_digit(value[pos + 1]))) {
        ++pos;
        return 0;
    }
    if (value[pos] == '#' && pos + 1 < value.size() && is_digit(value[pos + 1])) {
        unsigned code = 0;
        for (++pos; pos < value.size() && is_digit(value[pos]); ++pos) {
            // For "#321" the code goes 3, 32, then 321 % 256 = 65, which is "A".
            code = (code * 10 + static_cast<unsigned>(value[pos] - '0')) % 256;
        }
        return static_cast<unsigned char>(code);
    }
    return static_cast<unsigned char>(value[pos++]);
}

} // namespace

// 0 and -5 give 30, 7 stays 7, and 5000 gives 4095.
int32_t settings_draft_days(int32_t value) {
    return value < 1 ? kDraftDaysDefault : std::min(value, kDraftDaysMax);
}

// An empty value fails at once and leaves the slots as they were. An empty piece between two
// commas still counts, so "1,,2" has three pieces.
bool parse_lines(std::string_view value, std::array<int32_t, 11>& lines) {
    if (value.empty()) return false;
    size_t pieces = 0;
    size_t pos = 0;
    for (;;) {
        size_t comma = value.find(',', pos);
        std::string_view piece = value.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        // A twelfth piece would have index 11, one past the end; the clamp puts it in slot 10, and
        // the count of 12 then stops the loop and makes the result false.
        lines[pieces < lines.size() ? pieces : lines.size() - 1] = parse_int(piece);
        ++pieces;
        if (pieces > lines.size()) break;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
        if (pos == value.size()) break; // a comma that ends the value adds no piece
    }
    return pieces == lines.size();
}

namespace {

// Letter case is ignored. The row returned lives in the constant table, so the pointer stays valid
// for the whole run.
const Field* find_field(const char* name) {
    for (const Field& field : kFields) {
        if (compare_nocase(name, field.name) == 0) return &field;
    }
    return nullptr;
}

// Applies one value; false only for a faulty LINES value.
bool apply(const Field& field, std::string_view value, Settings& settings) {
    switch (field.kind) {
    case Kind::YesNo:
        settings.*field.number = parse_yes_no(value);
        break;
    case Kind::Integer:
        settings.*field.number = parse_int(value);
        break;
    case Kind::TabStop: {
        int32_t stop = parse_int(value);
        // 40 is the widest stop accepted; 0, -3 and 41 all become 5, which is also the default.
        settings.*field.number = stop <= 0 || stop > 40 ? 5 : stop;
        break;
    }
    case Kind::DraftDays:
        settings.*field.number = settings_draft_days(parse_int(value));
        break;
    case Kind::ColorFormat: {
        // Only the first character counts, so "1", "s" and "Standard" all give 1. The empty test
        // comes first because value[0] must not be read then.
        char first = value.empty() ? 0 : upper_ascii(value[0]);
        settings.*field.number = first == '1' || first == 'S' ? 1 : 0;
        break;
    }
    case Kind::Modifiers:
        settings.*field.number = parse_modifiers(value);
        break;
    case Kind::Text:
        copy_text(field.text(settings), value, field.text_size);
        break;
    case Kind::Chars:
        // The default grammar clears the set first, so a COLORS line replaces the default digits
        // instead of adding to them.
        parse_char_set(value, settings.*field.chars);
        break;
    case Kind::Lines:
        // The numbers go straight into the record, so a faulty value may already have changed some
        // slots when false is returned.
        return parse_lines(value, settings.LINES);
    }
    return true;
}

} // namespace

int32_t parse_yes_no(std::string_view value, Grammar grammar) {
    if (grammar == Grammar::Dos) {
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        // The whole value must match: "Y  " is on, but "Yes" and " Y" are off.
        return value == "1" || value == "Y" || value == "y" ? 1 : 0;
    }
    return parse_yes_no(value);
}

// "A-C,#200" adds A, B, C and code 200. Under Win32 rules blanks around the dash break a range: "A
// - C" adds "A", "-" and "C".
void parse_char_set(std::string_view value, CharSet& set, Grammar grammar) {
    const bool dos = grammar == Grammar::Dos;
    if (!dos) set.clear();
    size_t pos = 0;
    while (pos < value.size()) {
        // Separators are skipped only where an item starts. A comma is therefore written as #44,
        // and a Win32 blank as #32.
        if (value[pos] == ',' || (!dos && value[pos] == ' ')) {
            ++pos;
            continue;
        }
        unsigned char low = read_set_end(value, pos, grammar);
        unsigned char high = low;
        // A "-" that ends the value is left for the next round, where it
        // stands for itself.
        if (pos + 1 < value.size() && value[pos] == '-') {
            ++pos;
            high = read_set_end(value, pos, grammar);
        }
        if (low > high) {
            // Both ends have been read by now, so pos is already past the range and the loop still
            // advances.
            if (dos) continue; // written high-to-low: nothing
            std::swap(low, high);
        }
        // The counter is wider than a character on purpose: with high at 255, an unsigned char
        // would wrap to 0 and the loop would never end.
        for (unsigned c = low; c <= high; ++c) set.add(static_cast<unsigned char>(c));
    }
}

// Bits are OR-ed in, so order and repeats don't matter. "L" gives 1 under Win32 and 2 under DOS,
// while "CA" gives 12 under both.
int32_t parse_modifiers(std::string_view value, Grammar grammar, std::string* rejected) {
    int32_t mask = 0;
    const bool dos = grammar == Grammar::Dos;
    for (char c : value) {
        switch (upper_ascii(c)) {
        case 'L': mask |= dos ? 2 : kModLeftShift; break;
        case 'R': mask |= dos ? 1 : kModRightShift; break;
        case 'C': mask |= kModCtrl; break;
        case 'A': mask |= kModAlt; break;
        default:
            // The character is kept in the case it was typed, and the string is only appended to,
            // so the caller starts with an empty one.
            if (dos && rejected) rejected->push_back(c);
            break;
        }
    }
    return mask;
}

void settings_reset(Settings& s) {
    // Zeroed first, so that no stale byte hides behind a text's end.
    s = Settings{};
    s.BBSTAG = 0;
    s.TAG = 0;
    s.MONO = 3;
    s.MCI.clear();
    s.COLORS.clear();
    for (unsigned char c = '0'; c <= '9'; ++c) s.COLORS.add(c);
    // Eleven slots, the same number parse_lines insists on.
    s.LINES = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
    s.KEYBOARD = 0;
    s.CHATKEY = 0;
    s.DOSKEY = 0;
    s.DIVIDER[0] = 0;
    s.NOTAG[0] = 0;
    s.NOPERSON[0] = 0;
    s.SETUP = 2;
    s.RESULT = 2;
    s.REPLY = 1;
    s.WARNTIME = 0;
    s.ABORTTIME = 0;
    s.ESCTICKS = 350;
    s.SCRIVLETMACROS = 0;
    s.QUOTER = 2;
    copy_text(s.PREFIX, ">", sizeof s.PREFIX);
    s.PERSONALDICT = 0;
    s.LOCAL = 0;
    s.DIRECTVIDEO = 0;
    s.SCROLL = 0;
    s.COLORTITLE = 1;
    s.BBS = 1;
    s.DICTDIR[0] = 0;
    s.CHATMODE = 0;
    s.CURSOR = 0;
    s.INSDIR[0] = 0;
    s.TABSTOP = 5;
    s.FOSSIL = 0;
    s.COMPORT = 0;
    s.ADDSL = 30;
    s.MOUSE = 0;
    s.BBSDISABLE = 0;
    s.COLORFMT = 0;
    s.SOFTCR = 1;
    s.OPTLINES = 1;
    s.BAUD = 0;
    s.ANSIEXT = 0;
    s.UTF8 = kUtf8Off;
    s.SPELLRANK = 0;
    s.DRAFTS = 0;
    s.DRAFTDAYS = kDraftDaysDefault;
    s.ctrl_a_input = 0;
}

// When a name occurs twice, the later line wins. A null or empty path gives -1, just like a file
// that can't be opened.
int settings_read(const char* path, Settings& settings, bool report) {
    if (!path || !*path) return -1;
    File file = File::open_read(path);
    if (!file) return -1;

    int problems = 0;
    int line_number = 0;
    char line[kLineSize];
    while (read_text_line(file.get(), line, sizeof line) >= 0) {
        // Counted before any line is skipped, so reported numbers match the file with its blank
        // and comment lines.
        ++line_number;
        // The text is taken up to its first NUL, so a stray zero byte only
        // shortens the line.
        std::string_view text(line);
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        size_t colon = text.find(':');
        size_t bracket = text.find('[');
        // The first colon must come before the first bracket. Text between the two is ignored.
        if (colon == std::string_view::npos || bracket == std::string_view::npos || bracket < colon) continue;

        char name[kNameSize];
        copy_text(name, text.substr(0, colon), sizeof name);
        trim_blanks(name);
        // Words after the name are dropped, so "TABSTOP width: columns [8]" sets TABSTOP to 8.
        if (char* blank = std::strchr(name, ' ')) *blank = 0;

        std::string_view value = text.substr(bracket + 1);
        // Without a closing bracket find gives npos, and the rest of the line is the value.
        value = value.substr(0, value.find(']'));
        if (value.size() > kValueSize - 1) value = value.substr(0, kValueSize - 1);

        const Field* field = find_field(name);
        if (!field) {
            if (report) {
                // The 64 extra bytes hold the fixed words and the line number around a name of up
                // to 63 characters.
                char message[kNameSize + 64];
                format_text(message, sizeof message, "  line %d: unknown setting %s (ignored)\r\n", line_number, name);
                write_stdout(message);
            }
            // Unknown names are reported but not counted in the result.
            continue;
        }
        if (!apply(*field, value, settings)) {
            ++problems;
            if (report) {
                char message[96];
                format_text(message, sizeof message, "  line %d: LINES setting requires 11 parameters exactly\r\n",
                            line_number);
                write_stdout(message);
            }
        }
    }
    return problems;
}
