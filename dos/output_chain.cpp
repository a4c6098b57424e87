/*
 * Carries the editor's output from text with colour codes down to the port or the local screen.
 * DosColourLayer::write takes the control codes out of the text, passes plain runs on and turns
 * the codes into sequences, while position_ tracks where the cursor should be.
 * DosOutputChain::write then sends the bytes to the chosen device; with a port, the local screen
 * is fed the same stream. In local mode, moves, colours and edits act on the screen directly
 * instead. Once the tracked position is in doubt, known is cleared and the next move is sent as an
 * absolute one.
 */
#include "dos/output_chain.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "dos/local_screen.h"
#include "link/link.h"
#include "util/pc_colours.h"
#include "util/text.h"

namespace {

// The colour map as the program file stores it: the marker as a
// length-prefixed text, then one attribute per code byte.  Codes 1 to 7
// have their own colours; every other byte, "0", "8", "9" and "A" to "F"
// among them, shows grey on black.
struct ColourMapImage {
    // The length byte 9 followed by the nine characters of the marker, with no closing zero.
    char marker[10];
    uint8_t attributes[256];
};

constexpr ColourMapImage make_image() {
    ColourMapImage image{{9, 'I', 'D', 'C', 'L', 'R', 'M', 'A', 'P', '*'}, {}};
    // The grey default has to be filled in first, because the loop below overwrites only the seven
    // codes.
    for (uint8_t& a : image.attributes) a = 0x07;
    // The board's colour codes '1' to '7' and what the DOS screen shows them as.
    constexpr struct {
        unsigned char code;
        uint8_t attribute;
    } kCodes[] = {{'1', 0x0B}, {'2', 0x0E}, {'3', 0x05}, {'4', 0x1F}, {'5', 0x02}, {'6', 0x8C}, {'7', 0x09}};
    for (const auto& c : kCodes) image.attributes[c.code] = c.attribute;
    return image;
}

// The attribute keeps the image in the program file even where the compiler sees no need for it.
[[gnu::used]] const ColourMapImage kColourMapImage = make_image();

constexpr int kTabWidth = 8;
// A centred line longer than any screen line is cut here.
constexpr size_t kCentredMax = 255;
constexpr unsigned char kCtrlB = 2;
constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kCtrlL = 12;
// Room for any cursor move or editing sequence, ESC [ rrrr ; cccc H and its end.
constexpr int kMoveMax = 24;

} // namespace

const std::array<uint8_t, 256>& dos_colour_map() {
    // Read from the stored bytes, never from what the compiler knows of
    // them, so that a patched program file is what counts.
    static const std::array<uint8_t, 256> map = [] {
        std::array<uint8_t, 256> m{};
        // volatile forces a real load of each byte, so the compiler can't put in the values it
        // worked out itself.
        const volatile uint8_t* stored = kColourMapImage.attributes;
        for (size_t i = 0; i < m.size(); ++i) m[i] = stored[i];
        return m;
    }();
    return map;
}

// The loss is remembered: after the first failed check every later one returns false at once, and
// lost_ is called a single time. The flag is set before the call, so a check made from inside the
// callback doesn't call it again. A missing link counts as a lost one.
bool DosOutputChain::check_carrier() {
    if (carrier_gone_) return false;
    if (link_ != nullptr && !link_->lost() && link_->carrier() != 0) return true;
    carrier_gone_ = true;
    if (lost_ != nullptr) lost_(lost_context_);
    return false;
}

void DosOutputChain::write(std::string_view bytes) {
    if (bytes.empty()) return;
    // Output written while another write is running is dropped. This can happen when the lost_
    // callback, called from check_carrier below, writes something itself.
    if (writing_) return;
    writing_ = true;
    switch (device_) {
    case DosDevice::direct_video: direct_video(bytes); break;
    case DosDevice::port:
        // The carrier is looked at before the bytes go; the local screen
        // shows the same stream.
        if (check_carrier()) {
            link_->send(bytes.data(), bytes.size());
            sent_ += bytes.size();
            screen_.feed(bytes);
        }
        break;
    case DosDevice::none: screen_.feed(bytes); break;
    }
    writing_ = false;
}

void DosOutputChain::flush() {
    if (device_ != DosDevice::port || carrier_gone_ || link_ == nullptr) return;
    link_->flush();
    // The carrier is checked here only when the flush has found the link lost, so that the loss is
    // reported without waiting for the next write.
    if (link_->lost()) check_carrier();
}

// Works on its own copies of column and row and sets the screen's cursor once, at the end. The
// attribute is read once too, as no byte of this stream changes it.
void DosOutputChain::direct_video(std::string_view bytes) {
    DosLocalScreen& s = screen_;
    // After fed output the screen's column may rest at 80, which put would ignore.
    int column = std::min(s.cursor_column(), DosLocalScreen::kColumns - 1);
    int row = s.cursor_row();
    const uint8_t attr = s.attribute();
    auto next_row = [&] {
        if (row + 1 < s.rows()) {
            ++row;
        } else {
            s.scroll_up(0, s.rows() - 1, 0x07);
        }
    };
    auto store = [&](unsigned char ch) {
        s.put(column, row, ch, attr);
        // The wrap comes at once, unlike in DosLocalScreen::feed: a character in the bottom right
        // cell scrolls the screen immediately.
        if (++column >= DosLocalScreen::kColumns) {
            column = 0;
            next_row();
        }
    };
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        switch (b) {
        case 0x07: s.ring_bell(); break;
        case '\b':
            if (column > 0) --column;
            break;
        case '\t':
            // A tab is eight blanks from wherever the cursor is, not a move to the next tab stop.
            for (int i = 0; i < kTabWidth; ++i) store(' ');
            break;
        case '\n': next_row(); break;
        case '\r': column = 0; break;
        case kCtrlL:
            s.fill(attr);
            column = row = 0;
            break;
        default: store(b); break;
        }
    }
    s.set_cursor(column, row);
}

DosColourLayer::DosColourLayer(DosOutputChain& chain, int rows, bool local, bool pass_through)
    : chain_(chain), rows_(rows), local_(local), pass_through_(pass_through) {}

// Reckons the 1-based position after one byte of plain text. It only follows what the terminal is
// expected to do and sends nothing itself.
void DosColourLayer::advance(unsigned char b) {
    Position& p = position_;
    switch (b) {
    case '\r': p.column = 1; break;
    // On the last row a line feed scrolls, so the row stays the same.
    case '\n': p.row = std::min(p.row + 1, rows_); break;
    case '\b':
        if (p.column > 1) --p.column;
        break;
    case '\t': p.known = false; break;
    case 0x07: break;
    default:
        // Terminals may show other control bytes or swallow them, so the column is counted on but
        // no longer relied upon.
        if (b < 0x20) p.known = false;
        if (++p.column > kWidth) {
            // Terminals differ in when they wrap; the next move is sent
            // whatever the count says.
            p.column = 1;
            p.row = std::min(p.row + 1, rows_);
            p.known = false;
        }
        break;
    }
}

void DosColourLayer::centre(const std::string& text) {
    int codes = 0;
    for (const char c : text)
        if (static_cast<unsigned char>(c) == kCtrlC) ++codes;
    // Each Ctrl-C and the code behind it take two bytes and no cell: Ctrl-C, "2" and "Hello" are 7
    // bytes, of which 5 are visible.
    const int visible = static_cast<int>(text.size()) - 2 * codes;
    const int blanks = centred_column(visible, kWidth, Centring::dos);
    if (blanks > 0) write(std::string(static_cast<size_t>(blanks), ' '));
    write(text);
}

void DosColourLayer::write(std::string_view text) {
    // Start of the plain run not yet passed on. The run is emitted in one piece when a code
    // interrupts it or the text ends; the Ctrl-C and centring states are members, so a code may be
    // split over two calls.
    size_t plain_start = 0;
    auto flush_plain = [&](size_t end) {
        if (end > plain_start) emit(text.substr(plain_start, end - plain_start));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (centring_) {
            // Only a CR ends a centred line. Until then the text is held back, over several calls
            // if need be, and what exceeds kCentredMax is dropped.
            if (b != '\r') {
                if (centred_.size() < kCentredMax) centred_ += static_cast<char>(b);
                plain_start = i + 1;
                continue;
            }
            centring_ = false;
            std::string line;
            // centring_ is off and centred_ emptied before centre runs, because centre calls write
            // again and would otherwise collect its own output.
            line.swap(centred_);
            centre(line);
            // The CR itself is not used up: it starts the next plain run and goes on through the
            // tests below.
            plain_start = i;
        }
        if (after_ctrl_c_) {
            after_ctrl_c_ = false;
            flush_plain(i);
            plain_start = i + 1;
            // Whatever byte follows a Ctrl-C is taken as the code, control characters included.
            set_colour(b);
            continue;
        }
        if (b == kCtrlC) {
            flush_plain(i);
            plain_start = i + 1;
            after_ctrl_c_ = true;
            continue;
        }
        if (b == kCtrlL) {
            flush_plain(i);
            plain_start = i + 1;
            clear_screen();
            continue;
        }
        // Away from column 1 a Ctrl-B is passed on like any other byte, and advance then marks the
        // position as unknown.
        if (b == kCtrlB && position_.column == 1) {
            flush_plain(i);
            plain_start = i + 1;
            centring_ = true;
            continue;
        }
        // The position runs ahead of the bytes passed on, so every branch that sends something of
        // its own flushes the plain run first.
        advance(b);
    }
    flush_plain(text.size());
}

namespace {

// ESC "[" n and the final byte, the count left out when it is 1.
int counted_sequence(int count, char final, char* out) {
    return count == 1 ? format_text(out, kMoveMax, "\x1b[%c", final) : format_text(out, kMoveMax, "\x1b[%d%c", count, final);
}

} // namespace

// Writes the shortest move to the target into out and returns its length, 0 when the cursor is
// already there. It changes no state, so move_cost can use it to ask for a price.
int DosColourLayer::move_bytes(int column, int row, char* out) const {
    const Position& p = position_;
    if (p.known && column == p.column && row == p.row) return 0;
    // The absolute move works from anywhere and is the one to beat. From column 10 to 12 on row 5,
    // "ESC [ 5 ; 12 H" takes 7 bytes and "ESC [ 2 C" only 4, so the short one wins.
    int best = format_text(out, kMoveMax, "\x1b[%d;%dH", row, column);
    // The relative moves below count from the tracked position and would go astray if it were
    // wrong.
    if (!p.known) return best;
    char other[kMoveMax];
    int length = -1;
    auto consider = [&] {
        if (length >= 0 && length < best) {
            // The extra byte copies the closing zero as well.
            std::memcpy(out, other, static_cast<size_t>(length) + 1);
            best = length;
        }
        length = -1;
    };
    if (column == 1 && row == p.row + 1) {
        // The start of the next row: the line end the stream itself uses.
        // (A CR alone is no line end a telnet peer need take.)
        std::memcpy(other, "\r\n", 3);
        length = 2;
        consider();
    }
    if (row == p.row) {
        // The count is at least 1 here, since the case of no move at all has already returned.
        length = counted_sequence(std::abs(column - p.column), column > p.column ? 'C' : 'D', other);
        consider();
    }
    if (column == p.column) {
        length = counted_sequence(std::abs(row - p.row), row > p.row ? 'B' : 'A', other);
        consider();
    }
    return best;
}

int DosColourLayer::move_cost(int column, int row) const {
    // Local moves send no bytes, so they cost nothing.
    if (local_) return 0;
    char text[kMoveMax];
    return move_bytes(std::clamp(column, 1, kWidth), std::clamp(row, 1, rows_), text);
}

void DosColourLayer::move_to(int column, int row) {
    column = std::clamp(column, 1, kWidth);
    row = std::clamp(row, 1, rows_);
    Position& p = position_;
    if (local_) {
        p.column = column;
        p.row = row;
        p.known = true;
        chain_.screen().set_cursor(column - 1, row - 1);
        return;
    }
    char text[kMoveMax];
    // The bytes are worked out from the old position, so this has to come before the update below.
    const int n = move_bytes(column, row, text);
    p.column = column;
    p.row = row;
    p.known = true;
    emit(std::string_view(text, static_cast<size_t>(n)));
}

void DosColourLayer::clear_screen() {
    if (local_) {
        chain_.screen().fill(position_.attribute);
        position_.column = position_.row = 1;
        chain_.screen().set_cursor(0, 0);
        return;
    }
    // Some terminals leave the cursor in place on "2J" and others send it home; moving home first
    // makes the tracked position right for both.
    move_to(1, 1);
    emit("\x1b[2J");
}

void DosColourLayer::clear_to_end_of_line() {
    if (local_) {
        chain_.screen().clear_to_end_of_row(position_.column - 1, position_.row - 1, position_.attribute);
        return;
    }
    emit("\x1b[K");
}

void DosColourLayer::cursor_left(int count) {
    if (count <= 0) return;
    Position& p = position_;
    // The tracked column stops at 1, as the terminal does at its left edge, so the count can be
    // sent uncut.
    p.column = std::max(p.column - count, 1);
    if (local_) {
        chain_.screen().set_cursor(p.column - 1, p.row - 1);
        return;
    }
    char text[24];
    const int n = format_text(text, static_cast<int>(sizeof text), "\x1b[%dD", count);
    emit(std::string_view(text, static_cast<size_t>(n)));
}

void DosColourLayer::editing_sequence(int count, char final) {
    char text[kMoveMax];
    emit(std::string_view(text, static_cast<size_t>(counted_sequence(count, final, text))));
}

void DosColourLayer::edit_cells(int count, char final, CellEdit local_edit) {
    // A count of 0 must not be sent, because in these sequences 0 is read as 1.
    if (count <= 0) return;
    if (local_) {
        (chain_.screen().*local_edit)(position_.column - 1, position_.row - 1, count, position_.attribute);
        return;
    }
    editing_sequence(count, final);
}

void DosColourLayer::edit_rows(int count, char final, RowEdit local_edit) {
    if (count <= 0) return;
    if (local_) {
        (chain_.screen().*local_edit)(position_.row - 1, count, position_.attribute);
        return;
    }
    editing_sequence(count, final);
    // Terminals differ in whether the cursor keeps its column after inserting or deleting lines,
    // so the next move is sent as an absolute one.
    position_.known = false;
}

void DosColourLayer::insert_chars(int count) { edit_cells(count, '@', &DosLocalScreen::insert_cells); }
void DosColourLayer::delete_chars(int count) { edit_cells(count, 'P', &DosLocalScreen::delete_cells); }
void DosColourLayer::erase_chars(int count) { edit_cells(count, 'X', &DosLocalScreen::erase_cells); }
void DosColourLayer::insert_lines(int count) { edit_rows(count, 'L', &DosLocalScreen::insert_rows); }
void DosColourLayer::delete_lines(int count) { edit_rows(count, 'M', &DosLocalScreen::delete_rows); }

void DosColourLayer::send_colour_sequence() {
    const uint8_t a = position_.attribute;
    const int fg = a & 0x0F;
    const int bg = (a >> 4) & 7;
    char text[40];
    // The reset comes first because no later part of the sequence turns bright or blink off.
    // Attribute 0x02 becomes "ESC [ 0 m" and "ESC [ 32 ; 40 m".
    const int n = format_text(text, static_cast<int>(sizeof text), "\x1b[0m\x1b[%s%d;%d%sm", (fg & 8) ? "1;" : "",
                              30 + pc_ansi_colour(fg), 40 + pc_ansi_colour(bg), (a & 0x80) ? ";5" : "");
    emit(std::string_view(text, static_cast<size_t>(n)));
}

void DosColourLayer::set_colour(unsigned char code) {
    position_.colour = code;
    position_.attribute = dos_colour_map()[code];
    if (local_) {
        chain_.screen().set_attribute(position_.attribute);
        return;
    }
    if (pass_through_) {
        // The code goes out unchanged for the receiving side to interpret. The two bytes have no
        // closing zero, hence the explicit length.
        const char text[2] = {static_cast<char>(kCtrlC), static_cast<char>(code)};
        emit(std::string_view(text, 2));
        return;
    }
    send_colour_sequence();
}

void DosColourLayer::set_attribute(uint8_t attr) {
    // A raw attribute has no board code behind it, so none is remembered.
    position_.colour = 0;
    position_.attribute = attr;
    if (local_) {
        chain_.screen().set_attribute(attr);
        return;
    }
    send_colour_sequence();
}

void DosColourLayer::reverse(bool on) {
    if (local_) {
        const uint8_t a = position_.attribute;
        // Swaps the two three-bit colours and keeps bright and blink in place: 0x1F becomes 0x79.
        // position_.attribute is left alone, so that switching reverse off can restore it.
        chain_.screen().set_attribute(on ? static_cast<uint8_t>(((a & 0x07) << 4) | ((a >> 4) & 0x07) | (a & 0x88))
                                         : a);
        return;
    }
    if (on) {
        emit("\x1b[7m");
        return;
    }
    // The reset ends reverse but takes the colours with it, so the remembered code is set again.
    emit("\x1b[0m");
    set_colour(position_.colour);
}

void DosColourLayer::scroll_window_up(int first, int last) {
    // Only the local screen's cells move; nothing is sent to the port and the tracked position
    // stays. The layer counts rows from 1, the screen from 0.
    chain_.screen().scroll_up(first - 1, last - 1, 0x07);
}

void DosColourLayer::scroll_window_down(int first, int last) {
    chain_.screen().scroll_down(first - 1, last - 1, 0x07);
}
