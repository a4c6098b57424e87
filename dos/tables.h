// The DOS build's compiled configuration: each settings file NAME.DEF becomes
// a 336-byte NAME.SET and each key binding file NAME.KEY a NAME.KBD, next to
// them in the configuration directory, so that start-up reads a few blocks
// instead of parsing text.  A compiled file is rebuilt whenever its text is
// newer, and check mode rebuilds them all.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/strings.h"
#include "dos/console.h"

constexpr size_t kSetFileSize = 336;
constexpr size_t kKbdHeaderSize = 94; // the 90-byte header and the two counts
constexpr int kDosMaxEscapedKeys = 5;
constexpr int kDosMaxBindings = 1000;
constexpr int kDosMaxSequence = 15;
constexpr uint8_t kNoModifier = 255; // CHATKEY and DOSKEY that name no key

// A text of up to N characters stored as a length byte and N bytes.  Storing
// a shorter text over a longer one leaves the longer one's tail in place,
// exactly as the stored files have always had it.
template <size_t N>
struct PascalText {
    std::array<uint8_t, N + 1> bytes{};
    void set(std::string_view text) {
        const size_t length = std::min(text.size(), N);
        bytes[0] = static_cast<uint8_t>(length);
        std::copy_n(text.data(), length, bytes.begin() + 1);
    }
    // The text; a damaged length byte is held to the field's size.
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes.data() + 1), std::min<size_t>(bytes[0], N)};
    }
};

// The word at offset 323 of NAME.SET holds the DOS build's settings beyond
// the record's own fields, as bits of it.  0 is each one's default (the
// editor's), so that a table compiled before they existed reads as it
// always did and one that sets none of them is stored as it always was.
//   bit 0      ANSIEXT: 1 on
//   bits 1-2   UTF8: 0, 1 or 2, as in the editor
//   bit 3      DRAFTS: 1 on
//   bits 4-15  DRAFTDAYS (0: kDraftDaysDefault)
constexpr uint16_t kExtrasAnsiExt = 0x0001;
constexpr int kExtrasUtf8Shift = 1;
constexpr uint16_t kExtrasUtf8 = 0x0006;
constexpr uint16_t kExtrasDrafts = 0x0008;
constexpr int kExtrasDraftDaysShift = 4;

// The settings record of NAME.SET, field by field in file order.
struct DosSettings {
    PascalText<4> version;
    uint8_t LOCAL, TAG, DIRECTVIDEO, KEYBOARD, MOUSE, FOSSIL, SCRIVLETMACROS, COLORTITLE, SCROLL, CURSOR, BBSTAG,
        PERSONALDICT;
    std::array<uint8_t, 32> COLORS; // bit c mod 8 of byte c div 8
    std::array<uint8_t, 32> MCI;
    std::array<int16_t, 11> LINES;
    int16_t ESCTICKS;
    uint8_t CHATKEY, TABSTOP, BBSDISABLE, MONO, BBS, DOSKEY, COMPORT, CHATMODE;
    PascalText<12> DIVIDER, NOTAG, NOPERSON;
    uint8_t RESULT, SETUP, ADDSL, REPLY, QUOTER;
    int16_t WARNTIME, ABORTTIME;
    PascalText<80> DICTDIR, INSDIR;
    uint16_t extras; // the settings beyond the record's own (kExtras* above)
    PascalText<10> PREFIX;

    bool in_set(const std::array<uint8_t, 32>& set, unsigned char c) const { return (set[c / 8] >> (c % 8)) & 1; }

    bool ANSIEXT() const { return (extras & kExtrasAnsiExt) != 0; }
    void set_ANSIEXT(bool on) { extras = static_cast<uint16_t>(on ? extras | kExtrasAnsiExt : extras & ~kExtrasAnsiExt); }
    // 0, 1 or 2; a stored 3 means no more than any other value the editor
    // does not know: off.
    int32_t UTF8() const {
        const int32_t mode = (extras & kExtrasUtf8) >> kExtrasUtf8Shift;
        return mode <= 2 ? mode : 0;
    }
    // Values other than 0, 1 and 2 store 0: the editor takes them as off.
    void set_UTF8(int32_t mode) {
        const uint16_t bits = mode >= 0 && mode <= 2 ? static_cast<uint16_t>(mode << kExtrasUtf8Shift) : 0;
        extras = static_cast<uint16_t>((extras & ~kExtrasUtf8) | bits);
    }
};

// DRAFTS and DRAFTDAYS in the extras word.
bool dos_drafts(const DosSettings& settings);
void dos_set_drafts(DosSettings& settings, bool on);
// The days a draft is kept, 1 to kDraftDaysMax.
int32_t dos_draft_days(const DosSettings& settings);
// Stores a DRAFTDAYS value as the editor takes it (settings_draft_days);
// the default is stored as 0.
void dos_set_draft_days(DosSettings& settings, int32_t days);

// Everything zero, off or empty except the version "2.5A", MONO (the
// detected screen: this system's screen is a colour one), MOUSE and
// COLORTITLE on, ADDSL 30, WARNTIME 90 and ABORTTIME 180.
void dos_settings_defaults(DosSettings& settings);
// The 336 bytes of NAME.SET, little-endian.
std::array<uint8_t, kSetFileSize> encode_settings(const DosSettings& settings);
// Reads a NAME.SET image; false unless it is exactly 336 bytes.
bool decode_settings(std::string_view bytes, DosSettings& settings);

// One binding record of the compiled area.
struct DosBinding {
    uint8_t function = 0;        // 0..62
    std::string_view sequence;   // 1..15 bytes, inside the table's area
};

// The compiled key table of NAME.KBD.
struct DosKeyTable {
    PascalText<80> description;
    uint8_t escaped_count = 0;
    std::array<uint8_t, kDosMaxEscapedKeys> escaped{};
    uint8_t local_only = 0;
    int16_t minimum_level = 0;
    uint16_t count = 0;        // bindings in the area
    std::string area;          // the binding records: code, length, bytes

    // The escaped keys as the key decoder takes them.
    std::string escaped_keys() const {
        return std::string(reinterpret_cast<const char*>(escaped.data()), std::min<size_t>(escaped_count, escaped.size()));
    }
    // The records in file order.
    std::vector<DosBinding> bindings() const;
};

// Whether a caller may use the table: not one marked local-only while a
// remote caller is connected, and not below its minimum level.
bool dos_keys_usable(const DosKeyTable& table, bool remote_present, int32_t security_level);

std::string encode_keys(const DosKeyTable& table);
// Reads a NAME.KBD image; false when its counts, sizes or records do not
// hold together (a damaged file), leaving the table cleared.
bool decode_keys(std::string_view bytes, DosKeyTable& table);

// What compiling a text file came to.
enum CompileResult : int {
    kCompiled = 0,
    kCompileFatal = 1,      // a fault in the text that ends the program (message written, nothing stored)
    kSourceUnreadable = -1, // the text file can't be read
    kWriteFailed = -2,      // the compiled file can't be written (the old one stays)
};

// Compiles and loads the tables of one configuration directory.  Messages go
// to the console; the key files' function names are looked up in the
// program's numbered texts, so a string file can rename them.
class DosTables {
public:
    DosTables(std::string config_dir, StringSource& strings, DosConsole& console);

    // The detailed check-mode report: every setting line echoed, every
    // binding numbered.
    void set_detailed(bool on) { detailed_ = on; }

    // Reads a text file with the DOS grammar into a record; kCompiled,
    // kCompileFatal or kSourceUnreadable.
    int read_settings_text(const char* path, DosSettings& settings);
    int read_keys_text(const char* path, DosKeyTable& table);

    // configuration directory + name + ".DEF" (".KEY") into the ".SET"
    // (".KBD") file of the same name, written whole in one step.
    int compile_settings(const char* name);
    int compile_keys(const char* name);

    // Start-up's loading: recompiles a stale table, then reads it.  Returns 0,
    // or the exit code after a fatal fault (the console has been told to end
    // the program).  A key table that can't be had falls back to DEFAULT
    // after telling the sysop and waiting for a key.
    int load_settings(const char* name, DosSettings& settings);
    int load_keys(const char* name, DosKeyTable& table);

    // configuration directory + name + extension, in whatever letter case the
    // file exists.
    std::string path_of(std::string_view name, const char* extension) const;
    const std::string& config_dir() const { return dir_; }

private:
    void line(std::string_view text);
    int end(int code);
    bool store(const std::string& path, std::string_view bytes);

    std::string dir_;
    StringSource& strings_;
    DosConsole& console_;
    bool detailed_ = false;
};
