#include "link/console_keys.h"

#include "util/modifiers.h"
#include "util/text.h"
#include "link/cp437.h"

namespace {

constexpr unsigned char kEsc = 0x1B;

enum Key : int {
    kF1 = 0, // F1 .. F12 are 0 .. 11
    kHome = 12,
    kUp,
    kPageUp,
    kLeft,
    kRight,
    kEnd,
    kDown,
    kPageDown,
    kInsert,
    kDelete,
    kBackTab,
    kKeyCount
};

// The DOS scan code of each key, plain and with Shift, Ctrl and Alt.
struct ScanCodes {
    unsigned char plain, shift, ctrl, alt;
};

constexpr ScanCodes kScanCodes[kKeyCount] = {
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},
    {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},                                           // F11, F12
    {71, 71, 119, 151},  {72, 72, 141, 152},  {73, 73, 132, 153},  {75, 75, 115, 155},  // Home Up PgUp Left
    {77, 77, 116, 157},  {79, 79, 117, 159},  {80, 80, 145, 160},  {81, 81, 118, 161},  // Right End Down PgDn
    {82, 5, 4, 162},     {83, 7, 6, 163},                                                 // Insert Delete
    {15, 15, 15, 15},                                                                     // Shift-Tab
};

// xterm's modifier parameter is 1 + these bits.
constexpr int kXtermShift = 1;
constexpr int kXtermAlt = 2;
constexpr int kXtermCtrl = 4;
constexpr int kXtermMeta = 8;

// One terminal sequence: ESC, the introducer ('[' or 'O'), parameters, the
// final byte.  `number` is the first parameter for the numbered forms
// (0: a form without one); `fixed` is the xterm modifier that the form
// itself stands for (rxvt's shifted and controlled keys), 0 when the
// sequence's own parameter says it.
struct Sequence {
    char intro;
    char final;
    int number;
    int key;
    int fixed;
};

constexpr int kNoModifier = 1;

constexpr Sequence kSequences[] = {
    // Cursor keys and Home/End, xterm style: CSI A or CSI 1;m A, SS3 A.
    {'[', 'A', 0, kUp, 0},       {'[', 'B', 0, kDown, 0},     {'[', 'C', 0, kRight, 0},
    {'[', 'D', 0, kLeft, 0},     {'[', 'H', 0, kHome, 0},     {'[', 'F', 0, kEnd, 0},
    {'O', 'A', 0, kUp, 0},       {'O', 'B', 0, kDown, 0},     {'O', 'C', 0, kRight, 0},
    {'O', 'D', 0, kLeft, 0},     {'O', 'H', 0, kHome, 0},     {'O', 'F', 0, kEnd, 0},
    // F1 to F4: SS3 P..S, or CSI 1;m P..S with modifiers.
    {'O', 'P', 0, kF1, 0},       {'O', 'Q', 0, kF1 + 1, 0},   {'O', 'R', 0, kF1 + 2, 0},
    {'O', 'S', 0, kF1 + 3, 0},   {'[', 'P', 0, kF1, 0},       {'[', 'Q', 0, kF1 + 1, 0},
    {'[', 'R', 0, kF1 + 2, 0},   {'[', 'S', 0, kF1 + 3, 0},
    // Shift-Tab.
    {'[', 'Z', 0, kBackTab, 0},
    // rxvt: shifted cursor keys CSI a..d, controlled ones SS3 a..d.
    {'[', 'a', 0, kUp, 1 + kXtermShift},   {'[', 'b', 0, kDown, 1 + kXtermShift},
    {'[', 'c', 0, kRight, 1 + kXtermShift}, {'[', 'd', 0, kLeft, 1 + kXtermShift},
    {'O', 'a', 0, kUp, 1 + kXtermCtrl},    {'O', 'b', 0, kDown, 1 + kXtermCtrl},
    {'O', 'c', 0, kRight, 1 + kXtermCtrl}, {'O', 'd', 0, kLeft, 1 + kXtermCtrl},
    // Numbered keys, CSI n ~ or CSI n;m ~ (rxvt: $ shift, ^ ctrl, @ both).
    {'[', '~', 1, kHome, 0},     {'[', '~', 2, kInsert, 0},   {'[', '~', 3, kDelete, 0},
    {'[', '~', 4, kEnd, 0},      {'[', '~', 5, kPageUp, 0},   {'[', '~', 6, kPageDown, 0},
    {'[', '~', 7, kHome, 0},     {'[', '~', 8, kEnd, 0},      {'[', '~', 11, kF1, 0},
    {'[', '~', 12, kF1 + 1, 0},  {'[', '~', 13, kF1 + 2, 0},  {'[', '~', 14, kF1 + 3, 0},
    {'[', '~', 15, kF1 + 4, 0},  {'[', '~', 17, kF1 + 5, 0},  {'[', '~', 18, kF1 + 6, 0},
    {'[', '~', 19, kF1 + 7, 0},  {'[', '~', 20, kF1 + 8, 0},  {'[', '~', 21, kF1 + 9, 0},
    {'[', '~', 23, kF1 + 10, 0}, {'[', '~', 24, kF1 + 11, 0},
};

// Scan codes of the letter keys on a PC keyboard, A to Z.
constexpr unsigned char kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

void put(KeyBytes& out, unsigned char b) {
    if (out.fill < out.size) out.data[out.fill++] = b;
}

void put_pair(KeyBytes& out, unsigned char scan) {
    if (out.fill + 2 > out.size) return;
    out.data[out.fill++] = 0;
    out.data[out.fill++] = scan;
}

int modifier_bits(int xterm_modifier) {
    int bits = xterm_modifier - 1;
    if (bits < 0 || bits > 15) return 0;
    int state = 0;
    if (bits & kXtermShift) state |= kModLeftShift;
    if (bits & (kXtermAlt | kXtermMeta)) state |= kModAlt;
    if (bits & kXtermCtrl) state |= kModCtrl;
    return state;
}

} // namespace

void ConsoleKeyParser::feed(const unsigned char* data, int length, KeyBytes& out, ConsoleClick& click) {
    for (int i = 0; i < length; ++i) take(data[i], out, click);
}

void ConsoleKeyParser::take(unsigned char b, KeyBytes& out, ConsoleClick& click) {
    if (skipping_) {
        // The rest of an overlong sequence, up to its final byte.
        if (b >= 0x40 && b <= 0x7E) skipping_ = false;
        else if (b < 0x20 || b >= 0x80) {
            skipping_ = false;
            take(b, out, click);
        }
        return;
    }
    if (held_count_ == 0) {
        if (utf8_ && (b >= 0x80 || utf8_reader_.pending())) {
            const int ch = utf8_reader_.take(b, refused_);
            if (ch == Utf8Reader::kNothing) return;
            if (ch >= 0x80) {
                emit_char(static_cast<unsigned char>(ch), out);
                return;
            }
            // An ASCII byte that broke a character off counts on its own.
        }
        if (b == kEsc) held_[held_count_++] = b;
        else emit_char(b, out);
        return;
    }
    finish_escape(b, out, click);
}

void ConsoleKeyParser::finish_escape(unsigned char b, KeyBytes& out, ConsoleClick& click) {
    if (held_count_ == 1) {
        if (b == '[' || b == 'O') {
            held_[held_count_++] = b;
        } else if (b == kEsc) {
            // The first was the Escape key on its own.
            emit_char(kEsc, out);
        } else if (utf8_ && b >= 0x80) {
            held_count_ = 0;
            take(b, out, click);
        } else {
            held_count_ = 0;
            emit_alt(b, out);
        }
        return;
    }
    // Linux console function keys: ESC [ [ A .. E.
    if (held_count_ == 2 && held_[1] == '[' && b == '[') {
        held_[held_count_++] = b;
        return;
    }
    if (held_count_ == 3 && held_[2] == '[') {
        held_count_ = 0;
        if (b >= 'A' && b <= 'E') emit_key(kF1 + (b - 'A'), kNoModifier, out);
        return;
    }
    if (b >= 0x30 && b <= 0x3F) {
        if (held_count_ >= kHeldMax) {
            held_count_ = 0;
            skipping_ = true;
            return;
        }
        held_[held_count_++] = b;
        return;
    }
    if ((b >= 0x40 && b <= 0x7E) || b == '$') {
        if (held_count_ >= kHeldMax) {
            held_count_ = 0;
            return;
        }
        held_[held_count_++] = b;
        dispatch(out, click);
        held_count_ = 0;
        return;
    }
    // Not part of any sequence: the sequence so far is dropped and the byte
    // is taken on its own.
    held_count_ = 0;
    take(b, out, click);
}

void ConsoleKeyParser::dispatch(KeyBytes& out, ConsoleClick& click) {
    const char intro = static_cast<char>(held_[1]);
    const char final = static_cast<char>(held_[held_count_ - 1]);
    int first = 2;
    char prefix = 0;
    if (held_count_ > 3 && (held_[2] == '<' || held_[2] == '?' || held_[2] == '>' || held_[2] == '=')) {
        prefix = static_cast<char>(held_[2]);
        first = 3;
    }
    constexpr int kMaxParams = 4;
    int params[kMaxParams] = {};
    int count = 0;
    bool any_digit = false;
    for (int i = first; i < held_count_ - 1; ++i) {
        unsigned char c = held_[i];
        if (c >= '0' && c <= '9') {
            if (count < kMaxParams && params[count] < 100000) params[count] = params[count] * 10 + (c - '0');
            any_digit = true;
        } else if (c == ';') {
            ++count;
        } else {
            return; // parameter bytes no key uses
        }
    }
    if (any_digit || count > 0) ++count;
    if (count > kMaxParams) count = kMaxParams;

    if (prefix == '<') {
        // SGR mouse report: button;column;row, M for a press.
        if (!mouse_ || intro != '[' || final != 'M' || count != 3) return;
        int button = params[0];
        // Left button, not a move (32) or a wheel (64); Shift, Alt and Ctrl
        // (4, 8, 16) may be held.
        if ((button & ~(4 | 8 | 16)) != 0) return;
        if (params[1] < 1 || params[2] < 1) return;
        click.clicked = true;
        click.column = params[1] - 1;
        click.row = params[2] - 1;
        return;
    }
    if (prefix != 0) return;

    const bool numbered = final == '~' || final == '$' || final == '^' || final == '@';
    const int number = numbered ? params[0] : 0;
    for (const Sequence& s : kSequences) {
        const char wanted_final = numbered ? '~' : final;
        if (s.intro != intro || s.final != wanted_final || s.number != number) continue;
        int modifier = kNoModifier;
        if (s.fixed) modifier = s.fixed;
        else if (final == '$') modifier = 1 + kXtermShift;
        else if (final == '^') modifier = 1 + kXtermCtrl;
        else if (final == '@') modifier = 1 + kXtermCtrl + kXtermShift;
        else if (numbered || count >= 2) modifier = count >= 2 ? params[1] : kNoModifier;
        else if (intro == 'O' && count == 1) modifier = params[0]; // SS3 m A
        if (numbered && final != '~' && count >= 2) return;        // rxvt forms carry no parameter
        emit_key(s.key, modifier, out);
        return;
    }
}

void ConsoleKeyParser::emit_char(unsigned char b, KeyBytes& out) {
    if (b == 0) return; // a NUL would read as the start of an extended key
    if (b == 0x7F) b = 8; // the Backspace key, as a PC keyboard gives it
    // Ctrl with a letter shows up only in the character it makes; Tab,
    // Backspace, Enter and Escape are keys of their own.
    modifiers_ = (b < 0x20 && b != 8 && b != 9 && b != 13 && b != kEsc) ? kModCtrl : 0;
    put(out, b);
}

void ConsoleKeyParser::emit_alt(unsigned char b, KeyBytes& out) {
    b = static_cast<unsigned char>(upper_ascii(static_cast<char>(b)));
    if (b >= 'A' && b <= 'Z') {
        modifiers_ = kModAlt;
        put_pair(out, kLetterScan[b - 'A']);
    } else if (b >= '1' && b <= '9') {
        modifiers_ = kModAlt;
        put_pair(out, static_cast<unsigned char>(120 + (b - '1')));
    } else if (b == '0') {
        modifiers_ = kModAlt;
        put_pair(out, 129);
    } else if (b == '-') {
        modifiers_ = kModAlt;
        put_pair(out, 130);
    } else if (b == '=') {
        modifiers_ = kModAlt;
        put_pair(out, 131);
    } else {
        // Alt with any other key gives that key's character.
        emit_char(b, out);
        modifiers_ |= kModAlt;
    }
}

void ConsoleKeyParser::emit_key(int key, int xterm_modifier, KeyBytes& out) {
    if (key < 0 || key >= kKeyCount) return;
    int state = modifier_bits(xterm_modifier);
    if (key == kBackTab) state |= kModLeftShift;
    modifiers_ = state;
    const ScanCodes& codes = kScanCodes[key];
    // Alt counts before Ctrl, Ctrl before Shift.
    unsigned char scan = codes.plain;
    if (state & kModAlt) scan = codes.alt;
    else if (state & kModCtrl) scan = codes.ctrl;
    else if (state & kModLeftShift) scan = codes.shift;
    put_pair(out, scan);
}

void ConsoleKeyParser::flush(KeyBytes& out) {
    skipping_ = false;
    if (utf8_reader_.pending()) {
        utf8_reader_.reset();
        ++refused_;
    }
    if (held_count_ == 1 && held_[0] == kEsc) {
        emit_char(kEsc, out);
    } else if (held_count_ == 2 && held_[0] == kEsc) {
        emit_alt(held_[1], out);
    }
    held_count_ = 0;
}
