// The two-way chat between the sysop at the local console and the caller.
//
// The screen splits in two: the sysop's typing fills the upper half, the
// caller's the lower half, with a titled divider between them.  The chat
// draws into the ordinary screen model, so both terminals show the same
// split screen; editing waits meanwhile, and the editor screen is sent again
// in full afterwards.
#pragma once

#include <cstdint>

#include "config/string_numbers.h"
#include "config/strings.h"
#include "term/decoder.h"
#include "term/screen.h"

// One half of the split screen: its rows, where the next character goes and
// the attribute its characters are drawn in.
struct ChatWindow {
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t column = 0;
    int32_t row = 0;
    uint8_t attribute = 0x07;
};

constexpr uint8_t kChatSysopAttribute = 0x0E;
constexpr uint8_t kChatCallerAttribute = 0x0B;
constexpr uint8_t kChatDividerAttribute = 0x09;

// The sysop's window (rows 0 to height / 2 - 1) and the caller's (the rows
// below the divider on row height / 2).
ChatWindow chat_sysop_window(const Screen& screen);
ChatWindow chat_caller_window(const Screen& screen);

// Draws the blank split screen with the divider and its title.
void chat_draw_frame(Screen& screen, StringSource* strings);

// Puts one typed byte into a window: Backspace and DEL rub out within the
// row, CR and LF start the next row, other control bytes are ignored,
// anything else is drawn and moves on, wrapping before the last column.  A
// window that runs past its bottom is cleared and starts again at its top.
void chat_put(Screen& screen, ChatWindow& window, unsigned char b);

// Strips the caller's bytes of what is not typing: escape sequences (ESC
// "[" or "O" up to a letter or "~"), ESC with the byte after it, and the LF
// of a CR LF within the batch.  Each batch stands alone: a sequence cut off
// at the end of a batch is dropped to its end.
// Returns the count of bytes kept in `data`.
int chat_filter_caller_bytes(unsigned char* data, int count);

// One read of what the caller typed for a chat, filtered as above; a byte
// from the caller restarts the idle timer.  Returns the bytes kept in
// `data` (at most `size`), or -1 once the caller is gone (marked lost).
int chat_read_caller(InputSource& source, KeyDecoder& decoder, unsigned char* data, int size);

// One face of the chat: how the typing of each side is shown.  The loop
// that reads both sides and ends the chat is the same for every face.
class ChatFace {
public:
    virtual ~ChatFace() = default;
    // The blank chat screen.
    virtual void draw_frame(Screen& screen) = 0;
    // One byte the sysop typed at the console, or one the caller sent
    // (already filtered).
    virtual void sysop_typed(Screen& screen, unsigned char b) = 0;
    virtual void caller_typed(Screen& screen, unsigned char b) = 0;
    // Brings the screen up to date before the next wait, the cursor where
    // the side that typed last goes on.
    virtual void show(Screen& screen, bool caller_last) = 0;
    // Whether ESC with more console bytes right behind it is a key (passed
    // over) rather than the end of the chat.
    virtual bool escape_starts_keys() const = 0;
};

// The chat with the given face: nothing happens when no caller is
// connected.  The sysop ends it with ESC or F10 at the console; a lost link
// ends it too (and is marked lost).  Every byte from the caller restarts
// the decoder's idle time.  Afterwards the whole editor screen is sent again.
void chat_run(Screen& screen, InputSource& source, KeyDecoder& decoder, ChatFace& face);

// Runs the whole chat: nothing happens when no caller is connected.  Reads
// the console and the link through `source`, shows both on `screen`, and
// ends when the sysop presses ESC or F10, or the link is lost (the link is
// then marked lost).  Every byte from the caller restarts the decoder's idle
// time.  Afterwards the whole editor screen is sent again.
void chat(Screen& screen, InputSource& source, KeyDecoder& decoder, StringSource* strings);
