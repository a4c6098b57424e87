#include "aids/chat.h"

#include <algorithm>

#include "util/text.h"

namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCr = 13;
constexpr unsigned char kEsc = 27;
constexpr unsigned char kDel = 127;
constexpr unsigned char kDoubleLine = 0xCD;
constexpr unsigned char kF10Scan = 'D';
constexpr int kChunk = 128;
constexpr int kWaitMs = 50;

bool is_letter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

} // namespace

ChatWindow chat_sysop_window(const Screen& screen) {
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
        if (window.column >= screen.width - 1) {
            window.column = 0;
            ++window.row;
        }
    }
    if (window.row > window.bottom) {
        screen_clear_rows(screen, window.top, window.bottom, 0x07);
        window.row = window.top;
        window.column = 0;
    }
}

int chat_filter_caller_bytes(unsigned char* data, int count) {
    int kept = 0;
    int i = 0;
    while (i < count) {
        unsigned char b = data[i];
        if (b == kEsc) {
            if (i + 1 < count && (data[i + 1] == '[' || data[i + 1] == 'O')) {
                int j = i + 2;
                while (j < count && !is_letter(data[j]) && data[j] != '~') ++j;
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
    decoder.restart_idle_timer();
    return chat_filter_caller_bytes(data, std::min(n, size));
}

void chat(Screen& screen, InputSource& source, KeyDecoder& decoder, StringSource* strings) {
    if (!source.remote_present() || source.lost()) return;
    chat_draw_frame(screen, strings);
    ChatWindow sysop = chat_sysop_window(screen);
    ChatWindow caller = chat_caller_window(screen);
    ChatWindow* current = &sysop;

    bool done = false;
    while (!done) {
        set_cursor(screen, current->column, current->row);
        screen_update(screen);
        source.wait(kWaitMs);

        if (source.console_present()) {
            unsigned char keys[kChunk];
            MouseClick click;
            int n = std::min(source.read_console(keys, kChunk, click), kChunk);
            for (int i = 0; i < n && !done; ++i) {
                unsigned char b = keys[i];
                if (b == kEsc) {
                    done = true;
                } else if (b == 0) {
                    // An extended key: F10 ends the chat, the others are passed over.
                    if (i + 1 < n && keys[i + 1] == kF10Scan) done = true;
                    ++i;
                } else {
                    chat_put(screen, sysop, b);
                    current = &sysop;
                }
            }
        }
        if (done) break;

        unsigned char bytes[kChunk];
        const int n = chat_read_caller(source, decoder, bytes, kChunk);
        if (n < 0) break;
        for (int i = 0; i < n; ++i) chat_put(screen, caller, bytes[i]);
        if (n > 0) current = &caller;
    }
    screen_fill(screen, 0x07);
    request_full_redraw(screen);
}
