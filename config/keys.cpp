/*
 * Turns key file text into a table of byte sequences and function codes, and looks sequences up in
 * it. A file and the built-in text go through the same parser, which walks the lines with a small
 * state machine: header lines set the table's fields, a heading picks the function, and the lines
 * below it are decoded from key notation and bound. The parser adds to the table it is given, so
 * both loaders clear it first. Lookups compare whole sequences, and a sequence bound twice keeps
 * only its later function.
 */
#include "config/keys.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "util/files.h"
#include "util/text.h"
#include "platform/file.h"

namespace {

// Characters kept of one line; the rest are dropped without being counted as a problem.
constexpr size_t kMaxKeyLine = 255;
// Characters looked at in one escaped key, counted before its blanks are trimmed.
constexpr size_t kMaxEscapedItem = 31;

// The default key file, read by the same parser as a sysop's.
constexpr const char kBuiltinKeys[] =
    "DESCRIPTION: [The default key bindings for Scrivlet]\n"
    "ESCAPED_KEYS: [#27]\n"
    "LOCALONLY: [0]\n"
    "MINSL: [0]\n"
    "\n"
    ":Cursor Up:\n^[[A\n^[OA\n#0#72\n^U\n\n"
    ":Cursor Down:\n^[[B\n^[OB\n#0#80\n^J\n\n"
    ":Cursor Left:\n^[[D\n^[OD\n#0#75\n^G\n\n"
    ":Cursor Right:\n^[[C\n^[OC\n#0#77\n^Z\n\n"
    ":Cursor Word Left:\n^S\n#0#115\n\n"
    ":Cursor Word Right:\n^E\n#0#116\n\n"
    ":Backspace:\n^H\n\n"
    ":Delete Character:\n^[[n\n^[On\n#127\n#0#83\n\n"
    ":Delete Line:\n^Y\n\n"
    ":Tab:\n^I\n\n"
    ":Cursor start of line:\n^[[H\n^[OH\n#0#71\n\n"
    ":Cursor end of line:\n^[[K\n^[OK\n#0#79\n\n"
    ":Cursor Top of Document:\n#0#119\n#0#132\n\n"
    ":Cursor Bottom of Document:\n#0#117\n#0#118\n\n"
    "#:Insert Blank Line:\n\n"
    ":Toggle Insert State:\n^V\n^[[r\n^[Or\n#0#82\n\n"
    ":Cursor Page Up:\n^T\n#0#73\n\n"
    ":Cursor Page Down:\n^B\n#0#81\n\n"
    ":Enter:\n^M\n\n"
    ":Vantor Color Prefix:\n^P\n#0#25\n\n"
    ":Center Line:\n^C\n#0#46\n\n"
    ":Help:\n^O\n#0#59\n^[[P\n^[OP\n\n"
    ":Abort Document:\n#0#30\n\n"
    ":Exit and Save:\n^[S\n#0#31\n\n"
    ":Normal Exit:\n^[\n\n"
    "#:Insert File:\n\n"
    ":Non-Destructive Backspace:\n^N\n\n"
    ":Erase Word Left:\n^W\n\n"
    ":Mark Block Start:\n^KB\n^Kb\n^K^B\n\n"
    ":Mark Block End:\n^KK\n^K^K\n^Kk\n^KE\n^K^E\n^Ke\n\n"
    ":Delete Block:\n^KY\n^Ky\n^K^Y\n\n"
    ":Move Block:\n^KM\n^K^M\n^Km\n^KV\n^Kv\n^K^V\n\n"
    ":Copy Block:\n^KC\n^Kc\n^K^C\n\n"
    ":Show Block Status:\n^KS\n^K^S\n^Ks\n\n"
    ":Cursor Jump:\n^KJ\n^Kj\n^K^J\n\n"
    ":Find:\n^QF\n^Qf\n^Q^F\n\n"
    "#:Save and Continue:\n#0#17\n\n"
    ":Toggle Display of Cursor Position:\n^KW\n^Kw\n^K^W\n\n"
    ":Delete to Start of Line:\n^X\n\n"
    ":Repeat last search:\n^L\n^QL\n^Q^L\n^Ql\n\n"
    ":Redisplay Screen:\n^R\n\n"
    ":Toggle Top of Screen:\n^]\n\n"
    ":Delete to End of Line:\n^QY\n^Q^Y\n^Qy\n\n"
    ":Vantor Macro 1:\n^D\n\n"
    ":Vantor Macro 2:\n^F\n\n"
    ":Vantor Macro 3:\n^A\n";

// The length test comes first, so a line shorter than the key can't match. The head is copied
// because the comparison takes a C string and a view has no terminator.
bool starts_nocase(std::string_view line, const char* key, int n) {
    if (line.size() < static_cast<size_t>(n)) return false;
    std::string head(line.substr(0, static_cast<size_t>(n)));
    return compare_nocase_n(head.c_str(), key, n) == 0;
}

// Replaces the list rather than adding to it, so a second ESCAPED_KEYS line wins over the first.
void set_escaped_keys(KeyBindings& table, std::string_view value) {
    table.escaped_count = 0;
    table.escaped_keys.fill(0);
    int items = 0;
    while (items < kMaxEscapedKeys) {
        // A comma always separates items, so the comma key itself has to be written as "#44".
        size_t comma = value.find(',');
        std::string_view item = value.substr(0, comma);
        // Only blanks are trimmed: a tab written in the list is a key of its
        // own, as it would be on a binding line.
        item = item.substr(0, kMaxEscapedItem);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        unsigned char bytes[kMaxKeySequence];
        if (!item.empty() && key_notation(item, bytes) > 0) {
            // Only the first byte of an item counts: "^[[A" stores 27 alone.
            table.escaped_keys[static_cast<size_t>(table.escaped_count++)] = bytes[0];
        }
        // Empty items use up one of the 16 places too, which also keeps escaped_count within the
        // array.
        ++items;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

// A line without "[" is ignored, as is one whose start matches none of the four keys. Text between
// the key and the bracket is not looked at, and without a closing "]" the value runs to the end of
// the line.
void header_line(KeyBindings& table, std::string_view line) {
    size_t open = line.find('[');
    if (open == std::string_view::npos) return;
    std::string_view value = line.substr(open + 1);
    // The value ends at the last "]", so a description may hold brackets.
    size_t close = value.rfind(']');
    if (close != std::string_view::npos) value = value.substr(0, close);

    if (starts_nocase(line, "DESCRIPTION", 11)) {
        copy_text(table.description, value, static_cast<int>(sizeof table.description));
    } else if (starts_nocase(line, "ESCAPED_KEYS", 12)) {
        set_escaped_keys(table, value);
    } else if (starts_nocase(line, "LOCALONLY", 9)) {
        table.local_only = parse_yes_no(value) != 0;
    } else if (starts_nocase(line, "MINSL", 5)) {
        table.minimum_level = parse_int(value);
    }
}

// The length must be 1..16, since the copy into the entry's array is not checked; key_notation's
// default limit sees to the upper end. A sequence already present keeps its place in the list and
// only changes its function, so no sequence is stored twice.
void bind(KeyBindings& table, const unsigned char* bytes, int length, int function) {
    std::string_view sequence(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    for (KeyBinding& entry : table.bindings) {
        if (entry.bytes() == sequence) {
            entry.function = function;  // the later binding wins
            return;
        }
    }
    // Room for 64 at first, doubling whenever full.
    if (table.bindings.size() == table.bindings.capacity()) {
        table.bindings.reserve(table.bindings.empty() ? 64 : table.bindings.capacity() * 2);
    }
    KeyBinding entry;
    std::copy(bytes, bytes + length, entry.sequence.begin());
    entry.length = length;
    entry.function = function;
    table.bindings.push_back(entry);
}

void report_unknown(int line_number, std::string_view name) {
    // A name is at most 253 characters, a full line less its two colons, so the 64 extra bytes
    // hold the wording and the line number.
    char text[kMaxKeyLine + 64];
    std::string shown(name);
    format_text(text, static_cast<int>(sizeof text), "  line %d: unknown function \"%s\"\r\n", line_number,
                shown.c_str());
    write_stdout(text);
}

}  // namespace

// The output needs room for `limit` bytes. Decoding stops quietly once they are filled, so a
// longer binding line is bound by its first 16 bytes.
int key_notation(std::string_view text, unsigned char* out, Grammar grammar, int limit) {
    const bool dos = grammar == Grammar::Dos;
    int count = 0;
    size_t i = 0;
    while (i < text.size() && count < limit) {
        char c = text[i];
        if (c == '^' && i + 1 < text.size()) {
            unsigned char letter = static_cast<unsigned char>(upper_ascii(text[i + 1]));
            // The two grammars agree on letters, "^[" being 91 and so 27 in both, but part below
            // 64: "^?" is 127 by XOR and 255 by subtraction.
            out[count++] = dos ? static_cast<unsigned char>(letter - 64) : static_cast<unsigned char>(letter ^ 64);
            // The caret takes whatever character follows, even "#" or another caret, so a literal
            // caret before other text must be written "#94".
            i += 2;
        } else if (c == '#' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            unsigned value = 0;
            ++i;
            // All digits that follow belong to the number: "#651" is the single byte 139, not "A"
            // and "1". Reducing at each step gives the same result as reducing at the end and
            // can't overflow.
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                value = (value * 10 + static_cast<unsigned>(text[i] - '0')) % 256;
                ++i;
            }
            out[count++] = static_cast<unsigned char>(value);
        } else if (c == '#' && dos) {
            out[count++] = 0;
            ++i;
        } else {
            out[count++] = static_cast<unsigned char>(c);
            ++i;
        }
    }
    return count;
}

void keys_clear(KeyBindings& table) { table = KeyBindings{}; }

int keys_parse(std::string_view text, KeyBindings& table, bool report) {
    text = text.substr(0, text.find('\0'));
    enum class State { Header, Function, Ignoring };
    State state = State::Header;
    int function = 0;
    int problems = 0;
    int line_number = 0;
    std::string line;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;
        // A text without a final LF still has its last line; a final LF
        // leaves an empty line, which only returns to the header state.
        line.clear();
        for (char c : raw) {
            if (c != '\r' && line.size() < kMaxKeyLine) line.push_back(c);
        }

        // Only a truly empty line ends a section. A line holding one blank is not empty, and under
        // a heading it binds the byte 32.
        if (line.empty()) {
            state = State::Header;
        } else if (line.size() >= 2 && line[0] == '#' && line[1] == ':') {
            // Tested before the bindings, so the lines below it never reach the function above.
            // The name is not looked up, and an unknown one is no problem here.
            state = State::Ignoring;  // a disabled heading and its bindings
        } else if (line.size() >= 2 && line.front() == ':' && line.back() == ':') {
            std::string name = line.substr(1, line.size() - 2);
            int code = function_code_by_name(name.c_str());
            if (code >= 0) {
                state = State::Function;
                function = code;
            } else {
                ++problems;
                if (report) report_unknown(line_number, name);
                // Without this the bindings below an unknown heading would go to the function
                // named before it.
                state = State::Ignoring;
            }
        } else if (state == State::Header) {
            header_line(table, line);
        } else if (state == State::Function) {
            // Binding lines are taken as written: a blank is a byte too.
            unsigned char bytes[kMaxKeySequence];
            int length = key_notation(line, bytes);
            if (length > 0) bind(table, bytes, length, function);
        }
    }
    return problems;
}

int keys_read(const char* path, KeyBindings& table, bool report) {
    keys_clear(table);
    File file = File::open_read(path);
    if (!file) return -1;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, got);
    return keys_parse(text, table, report);
}

void keys_builtin(KeyBindings& table) {
    keys_clear(table);
    // The length leaves out the literal's terminator. The count of problems is not passed on.
    keys_parse(std::string_view(kBuiltinKeys, sizeof kBuiltinKeys - 1), table, false);
}

// The match is on the full length, so with the default table ESC alone gives Normal Exit while ESC
// "[A" gives Cursor Up. An incomplete sequence such as ESC "[" gives -1 there, the same as an
// unknown one.
int keys_function_for(const KeyBindings& table, std::string_view sequence) {
    for (const KeyBinding& entry : table.bindings) {
        if (entry.bytes() == sequence) return entry.function;
    }
    return -1;
}
