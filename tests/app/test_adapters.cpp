// The joints between the rooms: the decoder reading the real link and a
// console through the input source, and the screen's sink into the link.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/adapters.h"
#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "link/link.h"
#include "support/key_text.h"
#include "term/decoder.h"
#include "term/screen.h"

namespace {

// A console that hands over the DOS key bytes it was given, then shows the
// modifiers as held, without a caller link.
class ByteConsole final : public ConsoleInput {
public:
    ByteConsole(std::string keys, int held) : keys_(std::move(keys)), held_(held) {}
    int read_keys(unsigned char* buffer, int size, MouseClick&) override {
        int n = std::min(size, static_cast<int>(keys_.size() - next_));
        keys_.copy(reinterpret_cast<char*>(buffer), static_cast<size_t>(n), next_);
        next_ += static_cast<size_t>(n);
        return n;
    }
    int modifier_state() override { return next_ == keys_.size() ? held_ : 0; }

private:
    std::string keys_;
    size_t next_ = 0;
    int held_;
};

TEST(DecodeConsole, ConsoleKeysThroughTheLinkSource) {
    // Ctrl-Right, x, F1, then Alt held alone.
    ByteConsole console(bytes({0, 116, 'x', 0, 59}), kModAlt);
    Link no_link;
    LinkInputSource source(no_link);
    source.set_console(&console);
    Settings settings;
    settings_reset(settings);
    settings.DOSKEY = kModAlt;
    UserDefaults user;
    user_defaults_reset(user);
    KeyBindings bindings;
    keys_builtin(bindings);
    SystemClock clock;
    KeyDecoder decoder(source, clock, bindings, settings, user);
    int shells = 0;
    decoder.set_hooks({nullptr, [&] { ++shells; }, nullptr});
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) {
        unsigned char ch = 0;
        int code = decoder.read_key(ch);
        got.push_back(describe(code, ch, 0));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"CURSOR WORD RIGHT@0", "'x'@0", "HELP@0", "REDISPLAY SCREEN@0"}));
    EXPECT_EQ(shells, 1);
}

// ---------------------------------------------------------------- a real caller

TEST(DecodeSocket, TelnetAndLineEndsFromARealSocket) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    Link link;
    ASSERT_EQ(link.open_socket(fds[0], false), 1);
    Settings settings;
    settings_reset(settings);
    UserDefaults user;
    user_defaults_reset(user);
    KeyBindings bindings;
    keys_builtin(bindings);
    SystemClock clock;
    LinkInputSource source(link);
    KeyDecoder decoder(source, clock, bindings, settings, user);

    // WILL ECHO in the middle of an escape sequence, a subnegotiation, an
    // escaped 0xFF, CR NUL, CR LF.
    std::string sent = bytes({'h', 0x1B, 0xFF, 0xFB, 0x01, '[', 'A', 0xFF, 0xFA, 0x18, 0x00, 'x', 0xFF, 0xF0, 0xFF,
                              0xFF, 13, 0, 13, 10, 0x0B, 'b'});
    ASSERT_EQ(write(fds[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    close(fds[1]);

    std::vector<std::string> got;
    for (;;) {
        unsigned char ch = 0;
        int code = decoder.read_key(ch);
        got.push_back(describe(code, ch, 0));
        if (code == KEY_LOST || code == KEY_TIMEOUT || got.size() > 20) break;
    }
    EXPECT_EQ(got, (std::vector<std::string>{"'h'@0", "CURSOR UP@0", "#255@0", "ENTER@0", "ENTER@0",
                                             "MARK BLOCK START@0", "LOST@0"}));
    EXPECT_TRUE(link.telnet());
    EXPECT_TRUE(link.lost());
    link.close();
    close(fds[0]);
}

// Over a real caller link: a full redraw of the largest screen, well past
// the link's 8192-byte queue, reaches the caller whole and in order.
TEST(ScreenSink, UpdatesReachTheCallerThroughTheLink) {
    Screen screen;
    Link link;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_EQ(link_open_socket(link, fds[0], false), 1);
    screen_set_remote(screen, screen_send_to_link, &link);
    screen_alloc(screen, 161, 100);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 161; ++c) screen_put(screen, c, r, static_cast<unsigned char>('!' + (r * 7 + c) % 90), static_cast<uint8_t>(r + c / 16));
    set_cursor(screen, 5, 5);
    size_t sent = screen_update(screen);

    std::string received;
    char buffer[4096];
    while (received.size() < sent) {
        pollfd p{fds[1], POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        ssize_t n = read(fds[1], buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
    }
    // The same picture rendered again from scratch gives the bytes to expect.
    request_full_redraw(screen);
    std::string expected;
    screen_render_remote(screen, expected);
    EXPECT_GT(expected.size(), 8192u);
    EXPECT_LT(expected.size(), 65536u); // within what a socket holds unread
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);

    link_close(link);
    close(fds[0]);
    close(fds[1]);
}

} // namespace
