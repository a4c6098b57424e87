/*
 * Turns a Draft into a text file of KEY=value lines and back. draft_render writes the header, the
 * fields, the message lines and END with the line count. draft_parse looks each key up in kKeys
 * and calls its reader, which fills the caller's Draft through a shared ParseState. Reading is
 * strict: an unknown key, a repeated field, a bad value or a missing field refuses the whole file.
 * Fields may come in any order, but a C belongs to the message line last read and END must come
 * last. Both directions use the same limits for texts and line count.
 */
#include "config/draft_file.h"

#include <algorithm>
#include <cinttypes>
#include <iterator>
#include <limits>

#include "util/text.h"

namespace {

constexpr std::string_view kHeader = "SCRIVLET DRAFT 1";

// What the reader has met so far.
struct ParseState {
    Draft& draft;
    uint32_t seen = 0;          // a bit per key of kKeys met
    bool colours_given = false; // the last line has its C already
    bool ended = false;         // END was read
};

// A decimal number, nothing else: an optional "-" and 1 to 18 digits,
// within [low, high].
bool read_number(std::string_view value, int64_t low, int64_t high, int64_t& out) {
    // 18 digits stay below the int64_t maximum of about 9.2e18, so the sum cannot overflow. A lone
    // "-" is refused as empty.
    const bool negative = !value.empty() && value[0] == '-';
    if (negative) value.remove_prefix(1);
    if (value.empty() || value.size() > 18) return false;
    int64_t number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    out = negative ? -number : number;
    return out >= low && out <= high;
}

// An escaped text of at most `limit` bytes.  The writer escapes every byte
// below 32 and every backslash, so a bare one of either means damage.
bool read_text(std::string_view value, size_t limit, std::string& out) {
    // The limit counts decoded bytes: an escape takes four characters of the file but adds one
    // byte to the text.
    out.clear();
    for (size_t i = 0; i < value.size();) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte == '\\') {
            const int escaped = hex_escape_at(value, i);
            if (escaped < 0) return false;
            out += static_cast<char>(escaped);
            i += 4;
        } else if (byte < 32) {
            return false;
        } else {
            out += value[i++];
        }
        if (out.size() > limit) return false;
    }
    return true;
}

bool read_user(std::string_view value, ParseState& s) {
    int64_t number = 0;
    if (!read_number(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), number)) {
        return false;
    }
    s.draft.user_number = static_cast<int32_t>(number);
    return true;
}

bool read_alias(std::string_view value, ParseState& s) { return read_text(value, kDraftNameMax, s.draft.alias); }
bool read_name(std::string_view value, ParseState& s) { return read_text(value, kDraftNameMax, s.draft.real_name); }
bool read_title(std::string_view value, ParseState& s) { return read_text(value, kDraftTitleMax, s.draft.title); }

bool read_written(std::string_view value, ParseState& s) {
    return read_number(value, 0, std::numeric_limits<int64_t>::max() / 2, s.draft.written);
}

// Exactly 16 hex digits, as the writer pads them, fill the 64 bits without overflow. Each digit
// shifts the earlier ones up by four bits, so a final "1F" adds 1 * 16 + 15 = 31.
bool read_board(std::string_view value, ParseState& s) {
    if (value.size() != 16) return false;
    uint64_t fingerprint = 0;
    for (char c : value) {
        const int digit = hex_digit_value(c);
        if (digit < 0) return false;
        fingerprint = fingerprint << 4 | static_cast<uint64_t>(digit);
    }
    s.draft.board = fingerprint;
    return true;
}

bool read_line(std::string_view value, ParseState& s, bool hard_end, bool split_in_word) {
    if (s.draft.lines.size() >= static_cast<size_t>(kDraftMaxLines)) return false;
    DraftLine line;
    if (!read_text(value, kDraftLineMax, line.text)) return false;
    // The writer leaves out the C line when all colours are '0', so that is what a line has until
    // a C replaces it.
    line.colours.assign(line.text.size(), '0');
    line.hard_end = hard_end;
    line.split_in_word = split_in_word;
    s.draft.lines.push_back(std::move(line));
    s.colours_given = false;
    return true;
}

bool read_hard(std::string_view value, ParseState& s) { return read_line(value, s, true, false); }
bool read_soft(std::string_view value, ParseState& s) { return read_line(value, s, false, false); }
bool read_split(std::string_view value, ParseState& s) { return read_line(value, s, false, true); }

// A line's colours follow the line, once, one code for each character.
bool read_colours(std::string_view value, ParseState& s) {
    if (s.draft.lines.empty() || s.colours_given) return false;
    DraftLine& line = s.draft.lines.back();
    std::string colours;
    if (!read_text(value, kDraftLineMax, colours) || colours.size() != line.text.size()) return false;
    line.colours = std::move(colours);
    s.colours_given = true;
    return true;
}

// The count must match the lines read before it, so a file that lost a line in the middle is
// refused even though its END is there.
bool read_end(std::string_view value, ParseState& s) {
    int64_t count = -1;
    s.ended = true;
    return read_number(value, 0, kDraftMaxLines, count) && count == static_cast<int64_t>(s.draft.lines.size());
}

struct Key {
    std::string_view name;
    bool (*read)(std::string_view value, ParseState& state);
    bool once; // a field of the file, which stands exactly once
};

// An entry's position is its bit in ParseState::seen, so the table can hold at most 32 keys.
constexpr Key kKeys[] = {
    {"USER", read_user, true},   {"ALIAS", read_alias, true},     {"NAME", read_name, true},
    {"WRITTEN", read_written, true}, {"BOARD", read_board, true}, {"TITLE", read_title, true},
    {"H", read_hard, false},     {"S", read_soft, false},         {"W", read_split, false},
    {"C", read_colours, false},  {"END", read_end, true},
};

// The bits of the keys marked once: USER to TITLE are bits 0 to 5 and END is bit 10, which gives
// 0x43F. H, S, W and C are left out, since a draft may have no lines.
constexpr uint32_t every_field() {
    uint32_t bits = 0;
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        if (kKeys[i].once) bits |= 1u << i;
    }
    return bits;
}

// The text is cut before it is escaped, so the cut cannot fall inside an escape and the limit
// means the same as in read_text.
void append_field(std::string& out, std::string_view key, std::string_view text, size_t limit) {
    out += key;
    out += '=';
    append_hex_escaped(out, text.substr(0, limit));
    out += "\r\n";
}

} // namespace

std::string draft_render(const Draft& d) {
    std::string out(kHeader);
    out += "\r\n";
    char number[48];
    format_text(number, sizeof number, "USER=%" PRId32 "\r\n", d.user_number);
    out += number;
    append_field(out, "ALIAS", d.alias, kDraftNameMax);
    append_field(out, "NAME", d.real_name, kDraftNameMax);
    format_text(number, sizeof number, "WRITTEN=%" PRId64 "\r\nBOARD=%016" PRIX64 "\r\n", std::max<int64_t>(d.written, 0),
                d.board);
    out += number;
    append_field(out, "TITLE", d.title, kDraftTitleMax);
    // END gives this capped count, not d.lines.size(), so it agrees with the lines written.
    const size_t count = std::min(d.lines.size(), static_cast<size_t>(kDraftMaxLines));
    for (size_t i = 0; i < count; ++i) {
        const DraftLine& line = d.lines[i];
        const std::string_view text = std::string_view(line.text).substr(0, kDraftLineMax);
        // hard_end is tested first: a line with both flags set is written as H and comes back
        // without split_in_word.
        append_field(out, line.hard_end ? "H" : line.split_in_word ? "W" : "S", text, kDraftLineMax);
        // The reader refuses colours whose length differs from the text's, so they are cut or
        // filled up with '0' here. A text of 5 bytes with colours "12" gets "12000".
        std::string colours = line.colours.substr(0, text.size());
        colours.resize(text.size(), '0');
        if (colours.find_first_not_of('0') != std::string::npos) append_field(out, "C", colours, kDraftLineMax);
    }
    format_text(number, sizeof number, "END=%d\r\n", static_cast<int>(count));
    out += number;
    return out;
}

// The draft is reset first and then filled in place, so after a false return it may hold part of
// the file and must not be used. Empty input returns false, as END was never met.
bool draft_parse(std::string_view bytes, Draft& out) {
    out = Draft{};
    if (bytes.size() > kDraftFileMax) return false;
    ParseState state{out};
    bool header = true;
    while (!bytes.empty()) {
        if (state.ended) return false; // nothing may follow END
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without a newline is taken whole. Since the carriage return is dropped only
        // when present, both kinds of line end are accepted.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (header) {
            if (line != kHeader) return false;
            header = false;
            continue;
        }
        // Only the first "=" divides the line, so a value may contain more of them.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return false;
        const std::string_view name = line.substr(0, equals);
        const auto key = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Key& k) { return k.name == name; });
        if (key == std::end(kKeys)) return false;
        // The same bit that every_field gives this key. Repeats are refused only for keys marked
        // once, as H, S, W and C come back for further lines.
        const uint32_t bit = 1u << (key - std::begin(kKeys));
        if (key->once && (state.seen & bit) != 0) return false;
        state.seen |= bit;
        if (!key->read(line.substr(equals + 1), state)) return false;
    }
    // Bytes that stop before END, or lack one of the fields, fail here even if each line was
    // valid.
    return state.ended && (state.seen & every_field()) == every_field();
}
