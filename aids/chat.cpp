/*
 * Runs a live typing session between console and link, and supplies the split-screen way of
 * showing it. A turn of the loop in chat_run shows the screen, waits briefly, hands console keys
 * to a ChatFace, then does the same with the caller's filtered bytes. The loop knows nothing of
 * layout: SplitFace keeps one ChatWindow per side, and chat_put moves that window's cursor as it
 * draws. The typed text is held only in the screen's cells, so a window that fills up loses its
 * lines.
 */
#include "aids/chat.h"

#include <algorithm>

#include "util/control_bytes.h"
#include "util/text.h"

namespace {

constexpr unsigned char kDoubleLine = 0xCD;
constexpr unsigned char kF10Scan = 'D';
constexpr int kChunk = 128;
constexpr int kWaitMs = 50;

bool is_letter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

} // namespace

ChatWindow chat_sysop_window(const Screen& screen) {
    // With 25 rows the middle is 12: the sysop gets rows 0 to 11, the caller 13 to 24.
    int middle = screen.height / 2;
    ChatWindow w;
    w.top = 0;
    w.bottom = middle - 1;
    w.column = 0;
    w.row = 0;
    w.attribute = kChatSysopAttribute;
    return w;
}

ChatWindow chat_caller_window(const Screen& screen) {
    int middle = screen.height / 2;
    ChatWindow w;
    w.top = middle + 1;
    w.bottom = screen.height - 1;
    w.column = 0;
    w.row = middle + 1;
    w.attribute = kChatCallerAttribute;
    return w;
}

void chat_draw_frame(Screen& screen, StringSource* strings) {
    screen_fill(screen, 0x07);
    int middle = screen.height / 2;
    for (int col = 0; col <= screen.width - 2; ++col) screen_put(screen, col, middle, kDoubleLine, kChatDividerAttribute);
    char title[160];
    format_text(title, sizeof title, " %s ", numbered_string(strings, kStringChatTitle));
    int start = std::max(0, (screen.width - visible_length(title)) / 2);
    char colour = '0';
    screen_put_coloured(screen, start, middle, title, screen.width - start, &colour);
}

void chat_put(Screen& screen, ChatWindow& window, unsigned char b) {
    if (b == kBackspace || b == kDel) {
        // At column 0 nothing is rubbed out: the cursor never climbs back to the row above.
        if (window.column > 0) {
            --window.column;
            screen_put(screen, window.column, window.row, ' ', window.attribute);
        }
        return;
    }
    if (b == kCr || b == kLf) {
        window.column = 0;
        ++window.row;
    } else if (b < 32) {
        return;
    } else {
        screen_put(screen, window.column, window.row, b, window.attribute);
        ++window.column;
        // On 80 columns a character drawn in column 78 moves the cursor to 79, which wraps at
        // once.
        if (window.column >= screen.width - 1) {
            window.column = 0;
            ++window.row;
        }
    }
    // Both a line end and a wrap arrive here, so this one test keeps the row inside the window
    // before the next byte is drawn.
    if (window.row > window.bottom) {
        screen_clear_rows(screen, window.top, window.bottom, 0x07);
        window.row = window.top;
        window.column = 0;
    }
}

int chat_filter_caller_bytes(unsigned char* data, int count) {
    // Kept bytes are packed in place. `kept` never passes `i`, so no unread byte is overwritten
    // and data[i - 1] below is still the byte as it came in.
    int kept = 0;
    int i = 0;
    while (i < count) {
        unsigned char b = data[i];
        if (b == kEsc) {
            if (i + 1 < count && (data[i + 1] == '[' || data[i + 1] == 'O')) {
                int j = i + 2;
                while (j < count && !is_letter(data[j]) && data[j] != '~') ++j;
                // For ESC [ A x, j stops at index 2 and reading goes on at x; with no ending byte
                // j equals count and the loop ends.
                i = j + 1; // through the ending byte, or past the end of the batch
            } else {
                i += 2; // ESC and the byte after it
            }
            continue;
        }
        if (b == kLf && i > 0 && data[i - 1] == kCr) {
            ++i;
            continue;
        }
        data[kept++] = b;
        ++i;
    }
    return kept;
}

int chat_read_caller(InputSource& source, KeyDecoder& decoder, unsigned char* data, int size) {
    const int n = source.read_link(data, size);
    if (n < 0 || source.lost()) {
        source.mark_lost();
        return -1;
    }
    if (n == 0) return 0;
    // Done before filtering, so an arrow key, which leaves no bytes to show, still counts as a
    // sign of life.
    decoder.restart_idle_timer();
    return chat_filter_caller_bytes(data, std::min(n, size));
}

void chat_run(Screen& screen, InputSource& source, KeyDecoder& decoder, ChatFace& face) {
    if (!source.remote_present() || source.lost()) return;
    face.draw_frame(screen);
    bool caller_last = false;
    bool done = false;
    while (!done) {
        face.show(screen, caller_last);
        screen_update(screen);
        source.wait(kWaitMs);

        if (source.console_present()) {
            unsigned char keys[kChunk];
            MouseClick click;
            const int n = std::min(source.read_console(keys, kChunk, click), kChunk);
            for (int i = 0; i < n && !done; ++i) {
                const unsigned char b = keys[i];
                if (b == kEsc) {
                    if (face.escape_starts_keys() && i + 1 < n) {
                        ++i;
                        continue;
                    }
                    done = true;
                } else if (b == 0) {
                    // An extended key: F10 ends the chat, the others are passed over.
                    if (i + 1 < n && keys[i + 1] == kF10Scan) done = true;
                    // The second byte belongs to the zero before it; left in place it could be
                    // typed as text.
                    ++i;
                } else {
                    face.sysop_typed(screen, b);
                    caller_last = false;
                }
            }
        }
        if (done) break;

        unsigned char bytes[kChunk];
        const int n = chat_read_caller(source, decoder, bytes, kChunk);
        if (n < 0) break;
        for (int i = 0; i < n; ++i) face.caller_typed(screen, bytes[i]);
        // The link is handled after the console, so when both sides typed in one turn the cursor
        // goes to the caller.
        if (n > 0) caller_last = true;
    }
    // Reached by either ending, but not by the early return at the top, which leaves the screen
    // untouched.
    screen_fill(screen, 0x07);
    request_full_redraw(screen);
}

namespace {

// The editor's face: two windows of the ordinary screen, each cleared when
// it runs past its bottom.
class SplitFace final : public ChatFace {
public:
    SplitFace(const Screen& screen, StringSource* strings)
        : strings_(strings), sysop_(chat_sysop_window(screen)), caller_(chat_caller_window(screen)) {}
    void draw_frame(Screen& screen) override { chat_draw_frame(screen, strings_); }
    void sysop_typed(Screen& screen, unsigned char b) override { chat_put(screen, sysop_, b); }
    void caller_typed(Screen& screen, unsigned char b) override { chat_put(screen, caller_, b); }
    void show(Screen& screen, bool caller_last) override {
        const ChatWindow& current = caller_last ? caller_ : sysop_;
        set_cursor(screen, current.column, current.row);
    }
    bool escape_starts_keys() const override { return false; }

private:
    StringSource* strings_;
    ChatWindow sysop_;
    ChatWindow caller_;
};

} // namespace

void chat(Screen& screen, InputSource& source, KeyDecoder& decoder, StringSource* strings) {
    SplitFace face(screen, strings);
    chat_run(screen, source, decoder, face);
}
