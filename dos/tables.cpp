/*
 * Turns the text settings and key binding files into fixed binary records and loads those records
 * at start-up. A load goes through path_of, compiles the text when the stored table is stale, then
 * reads the stored bytes and decodes them; compiling runs the text reader, the encoder and store
 * in that order. Each encoder and its decoder walk the same fields in the same sequence, so the
 * two must be changed together. Faults in the text are reported through line, and a load that
 * can't go on finishes through end, which tells the console to stop the program.
 */
#include "dos/tables.h"

#include <climits>
#include <cstring>

#include "config/keys.h"
#include "config/settings.h"
#include "config/string_numbers.h"
#include "dos/stamp.h"
#include "platform/file.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// A line of a text file: 255 characters, as the DOS build has always read
// them; the rest of a longer line is dropped.
constexpr int kLineSize = 256;

// Out-of-range numbers stop at the nearest limit instead of wrapping: 40000 becomes 32767.
int16_t to_int16(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }
// Keeps the low eight bits, so large and negative numbers wrap: 300 becomes 44 and -1 becomes 255.
uint8_t low_byte(int32_t value) { return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF); }

// Blanks are taken off the end alone. A setting name with a blank before it keeps that blank and
// so matches no known name.
std::string_view trim_trailing(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The value of a line: after the first "[" up to the first "]" after it, or
// to the end of the line when none closes it; empty without a "[".
std::string_view bracket_value(std::string_view line) {
    size_t open = line.find('[');
    if (open == std::string_view::npos) return {};
    std::string_view value = line.substr(open + 1);
    // Without a "]" find gives npos, and substr then takes the rest of the line. "[a[b]c" gives
    // "a[b", since a second "[" is ordinary text.
    return value.substr(0, value.find(']'));
}

// Bits are switched on and none is switched off, so whatever the array held before stays in it.
// Character 65 lands in byte 8 (65 / 8) as bit 1 (65 % 8), the layout that chars_from_set and
// DosSettings::in_set read.
void set_from_chars(std::array<uint8_t, 32>& bits, const CharSet& chars) {
    for (unsigned c = 0; c < 256; ++c) {
        if (chars.has(static_cast<unsigned char>(c))) bits[c / 8] |= static_cast<uint8_t>(1u << (c % 8));
    }
}

CharSet chars_from_set(const std::array<uint8_t, 32>& bits) {
    CharSet chars;
    for (unsigned c = 0; c < 256; ++c) {
        if ((bits[c / 8] >> (c % 8)) & 1) chars.add(static_cast<unsigned char>(c));
    }
    return chars;
}

// Little-endian writing and reading of the stored records.
class Writer {
public:
    // The caller owns the buffer and must provide room for everything written, because the
    // position simply moves on with each write.
    explicit Writer(uint8_t* out) : out_(out) {}
    void byte(uint8_t value) { out_[pos_++] = value; }
    void word(uint16_t value) {
        byte(static_cast<uint8_t>(value & 0xFF));
        byte(static_cast<uint8_t>(value >> 8));
    }
    // The bit pattern goes out unchanged, so -1 is stored as FF FF and Reader::int16 gets -1 back.
    void int16(int16_t value) { word(static_cast<uint16_t>(value)); }
    template <size_t N>
    void bytes(const std::array<uint8_t, N>& data) {
        std::memcpy(out_ + pos_, data.data(), N);
        pos_ += N;
    }
    size_t pos() const { return pos_; }

private:
    uint8_t* out_;
    size_t pos_ = 0;
};

class Reader {
public:
    // The view must outlive the reader. Callers compare the size of the data with what they are
    // about to read first, as the read methods take their bytes without asking.
    explicit Reader(std::string_view data) : data_(data) {}
    uint8_t byte() { return static_cast<uint8_t>(data_[pos_++]); }
    uint16_t word() {
        // The low byte is fetched in a statement of its own because C++ does not fix which operand
        // of "|" is evaluated first. Bytes 34 12 give 0x1234.
        uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    int16_t int16() { return static_cast<int16_t>(word()); }
    template <size_t N>
    void bytes(std::array<uint8_t, N>& out) {
        std::memcpy(out.data(), data_.data() + pos_, N);
        pos_ += N;
    }
    size_t pos() const { return pos_; }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

// These values link kSettings to the switch in read_settings_text and are not stored, so their
// order has no bearing on the file format.
enum class SettingId {
    Local, Tag, DirectVideo, Keyboard, Mouse, Fossil, ScrivletMacros, ColorTitle, Scroll, Cursor, BbsTag,
    PersonalDict, Colors, Mci, Lines, EscTicks, ChatKey, TabStop, BbsDisable, Mono, Bbs, DosKey, ComPort, ChatMode,
    Divider, NoTag, NoPerson, Result, Setup, AddSl, Reply, Quoter, WarnTime, AbortTime, DictDir, InsDir, Prefix,
    Drafts, DraftDays, AnsiExt, Utf8,
};

struct SettingName {
    // Must be in capitals, since it is compared exactly with a name that has been raised to upper
    // case.
    const char* name;
    SettingId id;
};

// The DOS build's settings; COLORFMT, SOFTCR, OPTLINES and BAUD are not among
// them.
constexpr SettingName kSettings[] = {
    {"BBSTAG", SettingId::BbsTag},
    {"TAG", SettingId::Tag},
    {"MONO", SettingId::Mono},
    {"MCI", SettingId::Mci},
    {"COLORS", SettingId::Colors},
    {"LINES", SettingId::Lines},
    {"KEYBOARD", SettingId::Keyboard},
    {"CHATKEY", SettingId::ChatKey},
    {"DOSKEY", SettingId::DosKey},
    {"DIVIDER", SettingId::Divider},
    {"NOTAG", SettingId::NoTag},
    {"NOPERSON", SettingId::NoPerson},
    {"SETUP", SettingId::Setup},
    {"RESULT", SettingId::Result},
    {"REPLY", SettingId::Reply},
    {"WARNTIME", SettingId::WarnTime},
    {"ABORTTIME", SettingId::AbortTime},
    {"ESCTICKS", SettingId::EscTicks},
    {"SCRIVLETMACROS", SettingId::ScrivletMacros},
    {"QUOTER", SettingId::Quoter},
    {"PREFIX", SettingId::Prefix},
    {"PERSONALDICT", SettingId::PersonalDict},
    {"LOCAL", SettingId::Local},
    {"DIRECTVIDEO", SettingId::DirectVideo},
    {"SCROLL", SettingId::Scroll},
    {"COLORTITLE", SettingId::ColorTitle},
    {"BBS", SettingId::Bbs},
    {"DICTDIR", SettingId::DictDir},
    {"CHATMODE", SettingId::ChatMode},
    {"CURSOR", SettingId::Cursor},
    {"INSDIR", SettingId::InsDir},
    {"TABSTOP", SettingId::TabStop},
    {"FOSSIL", SettingId::Fossil},
    {"COMPORT", SettingId::ComPort},
    {"ADDSL", SettingId::AddSl},
    {"MOUSE", SettingId::Mouse},
    {"BBSDISABLE", SettingId::BbsDisable},
    // Beyond the record's own fields, stored in its extras word.
    {"ANSIEXT", SettingId::AnsiExt},
    {"UTF8", SettingId::Utf8},
    {"DRAFTS", SettingId::Drafts},
    {"DRAFTDAYS", SettingId::DraftDays},
};

// The one screen mode this system's DOS screen layer offers is a colour one,
// so MONO's detected default is off.
constexpr uint8_t kDetectedMono = 0;

} // namespace

bool dos_drafts(const DosSettings& s) { return (s.extras & kExtrasDrafts) != 0; }

void dos_set_drafts(DosSettings& s, bool on) {
    s.extras = static_cast<uint16_t>(on ? s.extras | kExtrasDrafts : s.extras & ~kExtrasDrafts);
}

// The shift drops the four low bits that hold ANSIEXT, UTF8 and DRAFTS. A stored 0 stands for the
// default and goes through settings_draft_days like any other value.
int32_t dos_draft_days(const DosSettings& s) { return settings_draft_days(s.extras >> kExtrasDraftDaysShift); }

void dos_set_draft_days(DosSettings& s, int32_t days) {
    const int32_t kept = settings_draft_days(days);
    // The default is written as 0, so a table that asks for it explicitly is the same as one that
    // doesn't mention DRAFTDAYS.
    const auto stored = static_cast<uint16_t>(kept == kDraftDaysDefault ? 0 : kept);
    constexpr uint16_t kLowBits = (1u << kExtrasDraftDaysShift) - 1;
    // The mask is 15 and keeps the other settings' bits. With ANSIEXT and DRAFTS on (9) and 45
    // days kept as a non-default value, the word becomes 45 * 16 + 9, or 0x2D9.
    s.extras = static_cast<uint16_t>((s.extras & kLowBits) | stored << kExtrasDraftDaysShift);
}

void dos_settings_defaults(DosSettings& s) {
    // The empty braces zero every field, which a plain declaration of DosSettings would not do for
    // its integers and arrays. This has to come before the assignments below, which it would
    // otherwise wipe out.
    s = DosSettings{};
    s.version.set("2.5A");
    s.MOUSE = 1;
    s.COLORTITLE = 1;
    s.MONO = kDetectedMono;
    s.ADDSL = 30;
    s.WARNTIME = 90;
    s.ABORTTIME = 180;
}

// Writes the fields in file order with no padding. Their sizes must add up to the size of the
// array: 5 + 12 + 64 + 22 + 2 + 8 + 39 + 5 + 4 + 162 + 2 + 11 = 336. Adding, widening or moving a
// field changes the format and needs the same change in decode_settings.
std::array<uint8_t, kSetFileSize> encode_settings(const DosSettings& s) {
    std::array<uint8_t, kSetFileSize> out{};
    Writer w(out.data());
    w.bytes(s.version.bytes);
    for (uint8_t flag : {s.LOCAL, s.TAG, s.DIRECTVIDEO, s.KEYBOARD, s.MOUSE, s.FOSSIL, s.SCRIVLETMACROS, s.COLORTITLE,
                         s.SCROLL, s.CURSOR, s.BBSTAG, s.PERSONALDICT}) {
        w.byte(flag);
    }
    w.bytes(s.COLORS);
    w.bytes(s.MCI);
    for (int16_t lines : s.LINES) w.int16(lines);
    w.int16(s.ESCTICKS);
    for (uint8_t value : {s.CHATKEY, s.TABSTOP, s.BBSDISABLE, s.MONO, s.BBS, s.DOSKEY, s.COMPORT, s.CHATMODE}) {
        w.byte(value);
    }
    // Text fields go out at full width, the length byte and all the places after it, so the fields
    // that follow keep fixed offsets whatever the text's length.
    w.bytes(s.DIVIDER.bytes);
    w.bytes(s.NOTAG.bytes);
    w.bytes(s.NOPERSON.bytes);
    for (uint8_t value : {s.RESULT, s.SETUP, s.ADDSL, s.REPLY, s.QUOTER}) w.byte(value);
    w.int16(s.WARNTIME);
    w.int16(s.ABORTTIME);
    w.bytes(s.DICTDIR.bytes);
    w.bytes(s.INSDIR.bytes);
    // By here 323 bytes have been written, which puts the extras word at the offset its layout is
    // documented for.
    w.word(s.extras);
    w.bytes(s.PREFIX.bytes);
    return out;
}

bool decode_settings(std::string_view bytes, DosSettings& s) {
    // The size is the one test of the input: the field values are taken as they come. A wrong size
    // returns before s has been touched.
    if (bytes.size() != kSetFileSize) return false;
    Reader r(bytes);
    r.bytes(s.version.bytes);
    for (uint8_t* flag : {&s.LOCAL, &s.TAG, &s.DIRECTVIDEO, &s.KEYBOARD, &s.MOUSE, &s.FOSSIL, &s.SCRIVLETMACROS,
                          &s.COLORTITLE, &s.SCROLL, &s.CURSOR, &s.BBSTAG, &s.PERSONALDICT}) {
        *flag = r.byte();
    }
    r.bytes(s.COLORS);
    r.bytes(s.MCI);
    for (int16_t& lines : s.LINES) lines = r.int16();
    s.ESCTICKS = r.int16();
    for (uint8_t* value : {&s.CHATKEY, &s.TABSTOP, &s.BBSDISABLE, &s.MONO, &s.BBS, &s.DOSKEY, &s.COMPORT, &s.CHATMODE}) {
        *value = r.byte();
    }
    r.bytes(s.DIVIDER.bytes);
    r.bytes(s.NOTAG.bytes);
    r.bytes(s.NOPERSON.bytes);
    for (uint8_t* value : {&s.RESULT, &s.SETUP, &s.ADDSL, &s.REPLY, &s.QUOTER}) *value = r.byte();
    s.WARNTIME = r.int16();
    s.ABORTTIME = r.int16();
    r.bytes(s.DICTDIR.bytes);
    r.bytes(s.INSDIR.bytes);
    s.extras = r.word();
    r.bytes(s.PREFIX.bytes);
    // Holds as long as the reads above add up to the record's size; it ties this list of fields to
    // kSetFileSize.
    return r.pos() == kSetFileSize;
}

// Walks the area record by record, stepping over two header bytes plus the length each time. The
// sequences are views into area, so they last only until area is changed or the table goes away.
std::vector<DosBinding> DosKeyTable::bindings() const {
    std::vector<DosBinding> out;
    size_t pos = 0;
    while (pos + 2 <= area.size()) {
        const uint8_t length = static_cast<uint8_t>(area[pos + 1]);
        // A record that runs past the end of the area stops the walk, and the records before it
        // are still returned.
        if (pos + 2 + length > area.size()) break;
        out.push_back(DosBinding{static_cast<uint8_t>(area[pos]), std::string_view(area).substr(pos + 2, length)});
        pos += 2 + length;
    }
    return out;
}

std::string encode_keys(const DosKeyTable& table) {
    std::string out(kKbdHeaderSize, '\0');
    // The writer points into out's own storage, so the header has to be finished before the area
    // is appended, which may move that storage.
    Writer w(reinterpret_cast<uint8_t*>(out.data()));
    w.bytes(table.description.bytes);
    w.byte(table.escaped_count);
    w.bytes(table.escaped);
    w.byte(table.local_only);
    w.int16(table.minimum_level);
    w.word(table.count);
    // The size fits the word for tables built by read_keys_text: 1000 bindings of at most 2 + 15
    // bytes come to 17000.
    w.word(static_cast<uint16_t>(table.area.size()));
    out += table.area;
    return out;
}

bool decode_keys(std::string_view bytes, DosKeyTable& table) {
    table = DosKeyTable{};
    if (bytes.size() < kKbdHeaderSize) return false;
    // Decoding goes into a local table that is moved out at the very end, so a failure at any
    // check leaves the caller with the cleared table and no half-read one.
    DosKeyTable read;
    Reader r(bytes);
    r.bytes(read.description.bytes);
    read.escaped_count = r.byte();
    r.bytes(read.escaped);
    read.local_only = r.byte();
    read.minimum_level = r.int16();
    read.count = r.word();
    const uint16_t size = r.word();
    if (read.description.bytes[0] > 80 || read.escaped_count > kDosMaxEscapedKeys) return false;
    // The header was checked above, so the subtraction can't go below zero. Bytes beyond the
    // stated size are tolerated and ignored.
    if (read.count > kDosMaxBindings || bytes.size() - kKbdHeaderSize < size) return false;
    read.area.assign(bytes.substr(kKbdHeaderSize, size));
    // Every record must lie inside the area, and the records must fill it.
    size_t pos = 0;
    for (unsigned n = 0; n < read.count; ++n) {
        // The code and length bytes must both be there before they are read; the test further down
        // then covers the sequence itself.
        if (pos + 2 > read.area.size()) return false;
        const uint8_t code = static_cast<uint8_t>(read.area[pos]);
        const uint8_t length = static_cast<uint8_t>(read.area[pos + 1]);
        // 62 is the last function number that read_keys_text looks up, and an empty sequence is
        // refused. The area 05 02 41 42 with a count of 1 passes and leaves pos at 4.
        if (code > 62 || length < 1 || length > kDosMaxSequence || pos + 2 + length > read.area.size()) return false;
        pos += 2 + length;
    }
    // Bytes left over after the last counted record mean that the count and the area disagree.
    if (pos != read.area.size()) return false;
    table = std::move(read);
    return true;
}

DosTables::DosTables(std::string config_dir, StringSource& strings, DosConsole& console)
    : dir_(std::move(config_dir)), strings_(strings), console_(console) {
    char joined[1024];
    copy_text(joined, dir_, sizeof joined);
    // path_of puts the file name straight after dir_, so the separator must be in place from here
    // on. add_backslash works on a char buffer, which is why the string takes a detour through
    // one.
    add_backslash(joined, sizeof joined);
    dir_ = joined;
}

void DosTables::line(std::string_view text) {
    std::string whole(text);
    whole += "\r\n";
    console_.write(whole);
}

// Hands the code back so that a loader can report the end and return its exit code in one
// statement.
int DosTables::end(int code) {
    console_.end_program(code);
    return code;
}

// The answer depends on which files exist at the time of the call, so callers ask again after a
// compile may have created the file.
std::string DosTables::path_of(std::string_view name, const char* extension) const {
    return resolve_nocase(dir_ + upper_ascii_copy(name) + extension);
}

bool DosTables::store(const std::string& path, std::string_view bytes) {
    ReplacingFile out;
    // The order matters: commit is reached only when the file was opened and every byte was
    // written, so a failed write doesn't replace the old table.
    return out.open(path.c_str()) && out.write(bytes.data(), bytes.size()) && out.commit();
}

// Later lines override earlier ones, except for COLORS and MCI, which add up. Unknown names are
// reported and skipped; a wrong LINES count is the one fault that gives kCompileFatal.
int DosTables::read_settings_text(const char* path, DosSettings& s) {
    // Done before the file is opened, so the record holds the defaults even when the result is
    // kSourceUnreadable.
    dos_settings_defaults(s);
    if (detailed_) line("Loading Defaults...");
    File file = File::open_read(path);
    if (!file) return kSourceUnreadable;

    char buffer[kLineSize];
    while (read_text_line(file.get(), buffer, sizeof buffer) >= 0) {
        std::string_view text(buffer); // a stray 0 byte only shortens the line
        // A ";" starts a comment wherever it stands, inside brackets too.
        text = text.substr(0, text.find(';'));
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = upper_ascii_copy(trim_trailing(text.substr(0, colon)));
        // The comment has been cut off by now, so "DIVIDER:[a;b]" has become "DIVIDER:[a" and
        // yields "a".
        const std::string_view value = bracket_value(text);
        if (detailed_) line("Handling \"" + name + "\" - Param [" + std::string(value) + "]");

        const SettingName* found = nullptr;
        for (const SettingName& setting : kSettings) {
            if (name == setting.name) found = &setting;
        }
        if (!found) {
            line("ERROR!  Unknown Setting \"" + name + "\"");
            line("Ignoring it.");
            continue;
        }
        // Worked out for every setting, whatever its kind; the cases that take text, a set or
        // yes/no pay no attention to it.
        const int32_t number = parse_int(value);
        switch (found->id) {
        case SettingId::Local: s.LOCAL = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::Tag: s.TAG = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::DirectVideo: s.DIRECTVIDEO = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::Mouse: s.MOUSE = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::Fossil: s.FOSSIL = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::ScrivletMacros: s.SCRIVLETMACROS = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::ColorTitle: s.COLORTITLE = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::Scroll: s.SCROLL = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::Cursor: s.CURSOR = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::BbsTag: s.BBSTAG = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::PersonalDict: s.PERSONALDICT = low_byte(parse_yes_no(value, Grammar::Dos)); break;
        case SettingId::Keyboard:
            // "2" asks for the enhanced keyboard services when they are there;
            // this system's keyboard layer always offers them.
            s.KEYBOARD = trim_trailing(value) == "2" ? 1 : low_byte(parse_yes_no(value, Grammar::Dos));
            break;
        case SettingId::Mono:
            if (number != 2) s.MONO = low_byte(number); // 2 keeps what the screen says
            break;
        case SettingId::Colors:
        case SettingId::Mci: {
            std::array<uint8_t, 32>& bits = found->id == SettingId::Colors ? s.COLORS : s.MCI;
            CharSet chars = chars_from_set(bits); // a second line adds to the first
            parse_char_set(value, chars, Grammar::Dos);
            set_from_chars(bits, chars);
            break;
        }
        case SettingId::Lines: {
            std::array<int32_t, 11> lines{};
            // The current values are put in first, so an entry that parse_lines leaves alone comes
            // back unchanged.
            for (size_t i = 0; i < lines.size(); ++i) lines[i] = s.LINES[i];
            const bool exact = parse_lines(value, lines);
            for (size_t i = 0; i < lines.size(); ++i) s.LINES[i] = to_int16(lines[i]);
            if (!exact) {
                line("LINES setting requires 11 parameters exactly");
                // The lines have already been copied into s, but compile_settings passes this
                // result on without storing anything.
                return kCompileFatal;
            }
            break;
        }
        case SettingId::ChatKey:
        case SettingId::DosKey: {
            std::string rejected;
            const int32_t mask = parse_modifiers(value, Grammar::Dos, &rejected);
            // Rejected characters are reported one by one and don't stop the compile. A mask left
            // at 0 is stored as kNoModifier, so 255 and not 0 says that no key was named.
            for (char c : rejected) {
                line("Error in parameter:");
                line(std::string(1, c) + " is not a valid choice, ignoring.");
            }
            (found->id == SettingId::ChatKey ? s.CHATKEY : s.DOSKEY) = mask == 0 ? kNoModifier : low_byte(mask);
            break;
        }
        // The 16-bit settings stop at their limits through to_int16, while the byte settings below
        // wrap through low_byte: a TABSTOP of 260 is stored as 4.
        case SettingId::EscTicks: s.ESCTICKS = to_int16(number); break;
        case SettingId::WarnTime: s.WARNTIME = to_int16(number); break;
        case SettingId::AbortTime: s.ABORTTIME = to_int16(number); break;
        case SettingId::TabStop: s.TABSTOP = low_byte(number); break;
        case SettingId::BbsDisable: s.BBSDISABLE = low_byte(number); break;
        case SettingId::Bbs: s.BBS = low_byte(number); break;
        case SettingId::ComPort: s.COMPORT = low_byte(number); break;
        case SettingId::ChatMode: s.CHATMODE = low_byte(number); break;
        case SettingId::Result: s.RESULT = low_byte(number); break;
        case SettingId::Setup: s.SETUP = low_byte(number); break;
        case SettingId::AddSl: s.ADDSL = low_byte(number); break;
        case SettingId::Reply: s.REPLY = low_byte(number); break;
        case SettingId::Quoter: s.QUOTER = low_byte(number); break;
        // PascalText::set cuts a long text to its field: 12 characters for these three and 80 for
        // the two directories.
        case SettingId::Divider: s.DIVIDER.set(value); break;
        case SettingId::NoTag: s.NOTAG.set(value); break;
        case SettingId::NoPerson: s.NOPERSON.set(value); break;
        case SettingId::DictDir: s.DICTDIR.set(value); break;
        case SettingId::InsDir: s.INSDIR.set(value); break;
        case SettingId::AnsiExt: s.set_ANSIEXT(parse_yes_no(value, Grammar::Dos) != 0); break;
        case SettingId::Utf8: s.set_UTF8(number); break;
        case SettingId::Drafts: dos_set_drafts(s, parse_yes_no(value, Grammar::Dos) != 0); break;
        case SettingId::DraftDays: dos_set_draft_days(s, number); break;
        case SettingId::Prefix:
            // Unlike the other texts, a prefix that is too long is refused whole, and the earlier
            // value stays.
            if (value.size() > 10) {
                line("Prefix too long... 10 char max.");
            } else {
                s.PREFIX.set(value);
            }
            break;
        }
    }
    return kCompiled;
}

// Works as a small state machine. Outside a heading, lines are parameters or "#" comments; under a
// known heading each line becomes one binding of that function; under an unknown one lines are
// dropped until an empty line or the next heading.
int DosTables::read_keys_text(const char* path, DosKeyTable& table) {
    table = DosKeyTable{};
    if (detailed_) line("Loading key bindings...");
    File file = File::open_read(path);
    if (!file) return kSourceUnreadable;

    enum class State { Outside, Heading, Skipping };
    State state = State::Outside;
    uint8_t function = 0;
    std::string heading;
    int line_number = 0;
    char buffer[kLineSize];
    while (read_text_line(file.get(), buffer, sizeof buffer) >= 0) {
        // Counts every line read, empty and skipped ones included, so the numbers in messages
        // match the text file.
        ++line_number;
        const std::string_view text(buffer);
        if (state != State::Outside && text.empty()) {
            state = State::Outside; // an empty line ends a heading's bindings
            continue;
        }
        // ":NAME:" starts a heading; inside one, only a line that both starts
        // and ends with a colon does, so that ":" can still be bound.
        const bool is_heading = text.size() >= 3 && text.front() == ':' && text.find(':', 1) != std::string_view::npos &&
                                (state == State::Outside || trim_trailing(text).back() == ':');
        // Outside a heading ":UP: move" opens one; inside a heading the same line is a binding, as
        // it doesn't end in a colon. "::" is too short to be a heading and is read as a binding
        // there.
        if (state == State::Outside && !is_heading) {
            // "#" marks a comment only out here. Under a heading it is a key like any other and
            // gets bound.
            if (text.empty() || text.front() == '#') continue;
            const size_t colon = text.find(':');
            if (colon == std::string_view::npos) continue;
            const std::string name = upper_ascii_copy(trim_trailing(text.substr(0, colon)));
            const std::string_view value = bracket_value(text);
            if (name == "DESCRIPTION") {
                table.description.set(value);
            } else if (name == "ESCAPED_KEYS") {
                // A second ESCAPED_KEYS line replaces the first instead of adding to it; clearing
                // the array keeps old keys out of the unused places, which are stored too.
                table.escaped_count = 0;
                table.escaped.fill(0);
                std::string_view rest = value;
                for (;;) {
                    const size_t comma = rest.find(',');
                    // Without a comma the count is npos and the item is the whole rest. Empty
                    // items take no place, so "a,,b" gives two keys.
                    std::string_view item = rest.substr(0, comma);
                    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
                    item = trim_trailing(item);
                    if (!item.empty()) {
                        // Tested before storing, so five keys are accepted and a sixth one halts
                        // the compile.
                        if (table.escaped_count == kDosMaxEscapedKeys) {
                            line("Error! Too many escaped keys on line " + std::to_string(line_number));
                            line("No more than 5 fit in a compiled key table.");
                            line("Program halted.");
                            return kCompileFatal;
                        }
                        unsigned char bytes[1];
                        key_notation(item, bytes, Grammar::Dos, 1);
                        table.escaped[table.escaped_count++] = bytes[0];
                    }
                    if (comma == std::string_view::npos) break;
                    rest.remove_prefix(comma + 1);
                }
            } else if (name == "LOCALONLY") {
                table.local_only = low_byte(parse_yes_no(value, Grammar::Dos));
            } else if (name == "MINSL") {
                table.minimum_level = to_int16(parse_int(value));
            } else {
                line("Error in key bindings file.");
                line("Unknown configurable parameter \"" + name + "\"");
                line("Ignoring...");
            }
            continue;
        }
        if (is_heading) {
            const size_t close = text.find(':', 1);
            // The heading is kept as written for messages; the comparison uses an upper-case copy.
            heading.assign(text.substr(1, close - 1));
            const std::string name = upper_ascii_copy(trim_trailing(heading));
            int code = -1;
            // The first matching text wins, so if two functions carry the same name the lower
            // number gets the bindings. An empty heading matches nothing, even when one of the
            // texts is blank.
            for (int n = 0; n <= 62 && code < 0; ++n) {
                std::string known = upper_ascii_copy(trim_trailing(strings_.text(n)));
                if (!name.empty() && name == known) code = n;
            }
            if (code < 0) {
                line("Error in Definition file.");
                line("Error on Line " + std::to_string(line_number) + " Invalid descriptor :");
                line(text);
                line("Ignoring it.");
                // Without this state the lines that follow would be bound to the previous
                // heading's function.
                state = State::Skipping;
                continue;
            }
            if (detailed_) line("Handling : " + heading);
            // Stays in force for all binding lines up to the next heading, so one function can
            // have several sequences, each in a record of its own.
            function = static_cast<uint8_t>(code);
            state = State::Heading;
            continue;
        }
        if (state == State::Skipping) continue;

        // A binding line, taken as written: a blank is a byte too.
        unsigned char bytes[kDosMaxSequence + 1];
        // Room for one byte more than the limit lets a sequence that is too long show itself: a
        // length of 16 is refused below, while 15 is accepted.
        const int length = key_notation(text, bytes, Grammar::Dos, kDosMaxSequence + 1);
        if (length > kDosMaxSequence) {
            line("Error! Definition too long on line " + std::to_string(line_number));
            line("Under heading of " + heading);
            line("Program halted.");
            return kCompileFatal;
        }
        if (table.count == kDosMaxBindings) {
            line("Error! Too many key bindings on line " + std::to_string(line_number));
            line("No more than 1000 fit in a compiled key table.");
            line("Program halted.");
            return kCompileFatal;
        }
        // Appends one record as bindings and decode_keys expect it: code, length, then the bytes.
        // "AB" bound to function 5 adds 05 02 41 42. The count must go up with each record, or
        // decode_keys will refuse the table.
        table.area.push_back(static_cast<char>(function));
        table.area.push_back(static_cast<char>(length));
        table.area.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        ++table.count;
        if (detailed_) line(std::to_string(table.count) + "...");
    }
    return kCompiled;
}

int DosTables::compile_settings(const char* name) {
    const std::string source = path_of(name, ".DEF");
    // Left unset here because read_settings_text fills in the defaults before it does anything
    // else.
    DosSettings settings;
    const int result = read_settings_text(source.c_str(), settings);
    if (result != kCompiled) return result;
    const std::array<uint8_t, kSetFileSize> bytes = encode_settings(settings);
    const std::string target = path_of(name, ".SET");
    // A write failure gets no message here; load_settings reports it, whereas text faults have
    // been reported by the reader.
    if (!store(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) return kWriteFailed;
    return kCompiled;
}

int DosTables::compile_keys(const char* name) {
    const std::string source = path_of(name, ".KEY");
    DosKeyTable table;
    const int result = read_keys_text(source.c_str(), table);
    // Any fault in the text leaves before store, so an existing compiled table is not replaced by
    // a partial one.
    if (result != kCompiled) return result;
    if (detailed_) line("Saving bindings...");
    if (!store(path_of(name, ".KBD"), encode_keys(table))) return kWriteFailed;
    if (detailed_) {
        line("  Total Bindings: " + std::to_string(table.count));
        line("  Size: " + std::to_string(table.area.size()));
    }
    return kCompiled;
}

// The compiled flag limits the whole load to one compile, whether a stale table or a damaged one
// sets it off, and so the loop runs at most twice.
int DosTables::load_settings(const char* name, DosSettings& settings) {
    const std::string source = path_of(name, ".DEF");
    std::string target = path_of(name, ".SET");
    bool compiled = false;
    for (;;) {
        if (!compiled && is_stale(target.c_str(), source.c_str())) {
            compiled = true;
            const int result = compile_settings(name);
            if (result == kCompileFatal) return end(1);
            // A stale table whose text can't be read ends the program, even if an older compiled
            // file is there. load_keys is more lenient and tries that file.
            if (result == kSourceUnreadable) {
                line("Could not read " + source);
                return end(1);
            }
            if (result == kWriteFailed) {
                line("Could not write " + target);
                return end(1);
            }
            // Looked up again because the compile may have just created the file, and path_of goes
            // by the files that exist.
            target = path_of(name, ".SET");
        }
        std::string bytes;
        if (!read_file(target, bytes, kSetFileSize)) {
            line(target + " not found.");
            return end(1);
        }
        if (decode_settings(bytes, settings)) return 0;
        // A damaged table is made again from its text once.
        if (!compiled && file_exists(source.c_str())) {
            compiled = true;
            // If this compile can't read the text or write the table, control drops to the damaged
            // message below, as there is nothing new to decode.
            const int result = compile_settings(name);
            if (result == kCompileFatal) return end(1);
            if (result == kCompiled) continue;
        }
        line(target + " is damaged.");
        return end(1);
    }
}

// Goes round at most twice: first with the wanted name, then with DEFAULT. Each name gets two
// attempts at reading, and its text is compiled no more than once.
int DosTables::load_keys(const char* name, DosKeyTable& table) {
    std::string wanted = upper_ascii_copy(name);
    for (;;) {
        const std::string source = path_of(wanted, ".KEY");
        bool compiled = false;
        bool loaded = false;
        std::string target = path_of(wanted, ".KBD");
        for (int attempt = 0; attempt < 2 && !loaded; ++attempt) {
            // The first attempt compiles if the table is stale. The second is reached when
            // decoding failed, and compiles only if the first didn't and there is a text to
            // compile from.
            const bool stale = attempt == 0 ? is_stale(target.c_str(), source.c_str()) : !compiled && file_exists(source.c_str());
            if (stale) {
                compiled = true;
                const int result = compile_keys(wanted.c_str());
                // kSourceUnreadable isn't singled out here, so a compiled table that is already
                // there still gets its chance below.
                if (result == kCompileFatal) return end(1);
                if (result == kWriteFailed) {
                    line("Could not write " + target);
                    return end(1);
                }
                target = path_of(wanted, ".KBD");
            }
            std::string bytes;
            // The limit is the header plus the largest area a 16-bit size can describe. A file
            // that can't be read gets no second attempt.
            if (!read_file(target, bytes, kKbdHeaderSize + 65535)) break;
            loaded = decode_keys(bytes, table);
        }
        if (loaded) return 0;
        line(target + (file_exists(target.c_str()) ? " is damaged." : " not found."));
        // With DEFAULT itself unusable there is nothing left to fall back on; this test is also
        // what keeps the loop from going round for ever.
        if (wanted == "DEFAULT") return end(1);
        for (int number : {kStringFileMissing, kStringUsingDefaultKeys, kStringAnyKey}) line(strings_.text(number));
        console_.write("[PAUSE]");
        // Waits so that the messages can be read before start-up goes on with the default keys.
        console_.read_key();
        console_.write("\r\n");
        wanted = "DEFAULT";
    }
}

// The local-only mark matters only while a remote caller is present, but the level is checked in
// both cases. A level equal to the minimum is enough.
bool dos_keys_usable(const DosKeyTable& table, bool remote_present, int32_t security_level) {
    if (table.local_only != 0 && remote_present) return false;
    return security_level >= table.minimum_level;
}
