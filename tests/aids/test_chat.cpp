/*
 * Runs the split-screen chat on scripted input and checks what it draws. ChatSource hands out
 * prepared console and link chunks, chat draws into the fixture's Screen, and keep_picture stores
 * each picture shown to the console. That stored picture matters because chat clears its halves
 * before returning: what was on show during the chat is read from the picture, what remains
 * afterwards from the screen. The window and filter tests call those functions directly, without
 * the input loop.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "aids/chat.h"
#include "config/strings.h"
#include "util/clock.h"

namespace {

class FixedClock final : public Clock {
public:
    // Time stands still between sleeps, so nothing here depends on the speed of the machine.
    uint32_t now_ms() override { return now; }
    void sleep_ms(int ms) override { now += static_cast<uint32_t>(ms > 0 ? ms : 0); }
    uint32_t now = 1000;
};

// Each pass of the chat takes one console chunk and one link chunk; with
// lose_when_out the link is lost once its chunks are used up.
class ChatSource final : public InputSource {
public:
    // An empty chunk uses up one read and yields 0 bytes, which holds later chunks back for a
    // pass.
    std::deque<std::string> console_chunks;
    std::deque<std::string> link_chunks;
    bool remote = true;
    bool lose_when_out = false;
    int waits = 0;

    bool console_present() override { return true; }
    int read_console(unsigned char* buffer, int size, MouseClick&) override { return take(console_chunks, buffer, size); }
    bool remote_present() override { return remote; }
    int read_link(unsigned char* buffer, int size) override {
        if (lost_) return -1;
        // -1 reports a broken link, while 0 only means nothing has arrived. Since lost_ is set by
        // mark_lost alone, a test that finds lost() true knows the code under test reacted to the
        // -1.
        if (link_chunks.empty() && lose_when_out) return -1;
        return take(link_chunks, buffer, size);
    }
    int carrier() override { return lost_ ? 0 : 1; }
    bool lost() override { return lost_; }
    void mark_lost() override { lost_ = true; }
    // A chat that never ends would spin here; the test stops it instead.
    void wait(int) override {
        // From the 1001st wait on, each wait queues an ESC. A chat that missed its proper end then
        // fails the checks on waits instead of hanging.
        if (++waits > 1000) console_chunks.push_back("\x1b");
    }
    void beep() override {}

private:
    static int take(std::deque<std::string>& chunks, unsigned char* buffer, int size) {
        if (chunks.empty()) return 0;
        std::string chunk = chunks.front();
        chunks.pop_front();
        // The chunk has already left the queue, so bytes beyond size are dropped, not kept for the
        // next read.
        int n = std::min(static_cast<int>(chunk.size()), size);
        std::copy(chunk.begin(), chunk.begin() + n, buffer);
        return n;
    }
    bool lost_ = false;
};

struct Picture {
    std::vector<Cell> cells;
    int width = 0;
    int col = 0;
    int row = 0;
    std::string text(int row_index, int from, int count) const {
        std::string out;
        for (int c = from; c < from + count; ++c) out += static_cast<char>(cells[static_cast<size_t>(row_index * width + c)].ch);
        return out;
    }
    uint8_t attr(int c, int r) const { return cells[static_cast<size_t>(r * width + c)].attr; }
};

void keep_picture(const Cell* cells, int width, int height, int col, int row, bool, void* context) {
    auto* p = static_cast<Picture*>(context);
    // The cells belong to the screen and change with later drawing, so they are copied here.
    p->cells.assign(cells, cells + width * height);
    p->width = width;
    p->col = col;
    p->row = row;
}

struct ChatFixture {
    ChatFixture(int width, int height) : decoder(source, clock, keys, settings, user) {
        screen_alloc(screen, width, height);
        // Only the console side is connected; with no remote_send set, updates make no bytes for a
        // caller.
        screen_set_console(screen, keep_picture, &picture);
    }
    // Reads the desired cells and trims trailing spaces, so a blank row gives "". Picture::text
    // keeps its spaces.
    std::string row_text(int r) const {
        std::string out;
        for (int c = 0; c < screen.width; ++c) out += static_cast<char>(screen.desired[static_cast<size_t>(r * screen.width + c)].ch);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    FixedClock clock;
    ChatSource source;
    KeyBindings keys;
    Settings settings{};
    UserDefaults user{};
    // Declared after the five members its constructor receives, since members are built in order
    // of declaration.
    KeyDecoder decoder;
    StringTable strings;
    Screen screen;
    Picture picture;
};

} // namespace

TEST(ChatWindows, HalvesAndDividerFollowTheScreenHeight) {
    ChatFixture f(80, 25);
    ChatWindow sysop = chat_sysop_window(f.screen);
    ChatWindow caller = chat_caller_window(f.screen);
    EXPECT_EQ(sysop.top, 0);
    // Of 25 rows, 0 to 11 are the sysop's, 12 is the divider and 13 to 24 are the caller's.
    EXPECT_EQ(sysop.bottom, 11);
    EXPECT_EQ(sysop.attribute, 0x0E);
    EXPECT_EQ(caller.top, 13);
    EXPECT_EQ(caller.row, 13);
    EXPECT_EQ(caller.bottom, 24);
    EXPECT_EQ(caller.attribute, 0x0B);

    chat_draw_frame(f.screen, &f.strings);
    const std::string title = " Scrivlet Two Way Chat ";
    // The title has 23 characters, so it starts at (80 - 23) / 2 = 28.
    int start = (80 - static_cast<int>(title.size())) / 2;
    std::string divider = f.row_text(12);
    EXPECT_EQ(divider.substr(static_cast<size_t>(start), title.size()), title);
    EXPECT_EQ(static_cast<unsigned char>(divider[0]), 0xCD);
    EXPECT_EQ(static_cast<unsigned char>(divider[78]), 0xCD);
    EXPECT_EQ(f.screen.at(79, 12).ch, ' '); // the last column stays free
    EXPECT_EQ(f.screen.at(0, 12).attr, 0x09);
}

TEST(ChatWindows, TypingWrapsRubsOutAndStartsAgainAtTheTop) {
    ChatFixture f(40, 10); // caller window: rows 6 to 9
    ChatWindow w = chat_caller_window(f.screen);
    std::string typed;
    // On 40 columns a row takes 39 characters, so of these 41 the last two, "n" and "o", wrap to
    // row 7.
    for (int i = 0; i < 41; ++i) typed += static_cast<char>('a' + i % 26);
    for (char c : typed) chat_put(f.screen, w, static_cast<unsigned char>(c));
    EXPECT_EQ(f.row_text(6), typed.substr(0, 39)); // the last column is never written
    EXPECT_EQ(f.row_text(7), typed.substr(39));
    EXPECT_EQ(f.screen.at(0, 7).attr, 0x0B);

    // Both 8 and 127 rub out: the first removes "o", the second "n", which brings the column from
    // 2 to 0.
    chat_put(f.screen, w, 8);
    chat_put(f.screen, w, 127);
    chat_put(f.screen, w, 8); // at column 0: nothing, no joining of rows
    EXPECT_EQ(w.column, 0);
    EXPECT_EQ(w.row, 7);
    EXPECT_EQ(f.row_text(6), typed.substr(0, 39));
    EXPECT_EQ(f.row_text(7), "");

    chat_put(f.screen, w, 1); // other control bytes are ignored
    chat_put(f.screen, w, 'x');
    chat_put(f.screen, w, '\r');
    chat_put(f.screen, w, 'y');
    chat_put(f.screen, w, '\n');
    chat_put(f.screen, w, 'z');
    EXPECT_EQ(f.row_text(7), "x");
    EXPECT_EQ(f.row_text(8), "y");
    EXPECT_EQ(f.row_text(9), "z");
    f.screen.at(0, 4) = Cell{'S', 0x0E}; // the sysop's half is not touched
    // A new line from the bottom row, 9, does not scroll: the window is cleared and typing resumes
    // at row 6.
    chat_put(f.screen, w, '\r');
    EXPECT_EQ(w.row, 6);
    EXPECT_EQ(w.column, 0);
    for (int r = 6; r <= 9; ++r) EXPECT_EQ(f.row_text(r), "") << r;
    EXPECT_EQ(f.screen.at(0, 4).ch, 'S');
}

TEST(ChatWindows, CallerBytesLoseSequencesAndTheLfOfCrLf) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"ab\x1b[Acd", "abcd"},          {"\x1bOPx", "x"},          {"a\x1b[12;3~b", "ab"},
        {"a\r\nb", "a\rb"},              {"a\n\nb", "a\n\nb"},      {"\x1bxyz", "yz"},
        {"ab\x1b[1;2", "ab"},            {"ab\x1b", "ab"},          {"\r\n\r\n", "\r\r"},
    };
    for (const Case& c : cases) {
        std::string data = c.in;
        // The filter works in place and returns the new length; bytes past it are leftovers. A
        // sequence cut off by the end of the data is dropped as well.
        int n = chat_filter_caller_bytes(reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
        EXPECT_EQ(data.substr(0, static_cast<size_t>(n)), c.out) << c.in;
    }
}

TEST(Chat, BothSidesTypeIntoTheirOwnHalves) {
    ChatFixture f(40, 10);
    // An extended key (NUL, scan code) is passed over; ESC ends the chat.
    f.source.console_chunks = {std::string("hi\0H!", 5), "", "\x1b" "zz"};
    // The empty second chunks put a pass between the typing and the ESC, so a picture with both
    // texts is shown before the chat ends.
    f.source.link_chunks = {"yo\r\nthere\x1b[A", ""};
    chat(f.screen, f.source, f.decoder, &f.strings);

    // Stops the test here if no picture came, because the reads below index cells without a bounds
    // check.
    ASSERT_EQ(f.picture.width, 40);
    EXPECT_EQ(f.picture.text(0, 0, 3), "hi!");
    EXPECT_EQ(f.picture.attr(0, 0), 0x0E);
    EXPECT_EQ(f.picture.text(6, 0, 2), "yo");
    EXPECT_EQ(f.picture.text(7, 0, 5), "there");
    // Still blank because CR LF moved down one row, not two.
    EXPECT_EQ(f.picture.text(8, 0, 2), "  ");
    EXPECT_EQ(f.picture.attr(0, 7), 0x0B);
    // The caller typed last: the cursor stands in the caller's window.
    EXPECT_EQ(f.picture.row, 7);
    EXPECT_EQ(f.picture.col, 5);
    // Afterwards the split screen is gone and everything is sent again.
    EXPECT_EQ(f.row_text(0), "");
    EXPECT_EQ(f.row_text(5), "");
    // With this false, the next update clears the caller's terminal and redraws it.
    EXPECT_FALSE(f.screen.remote_known);
    EXPECT_FALSE(f.source.lost());
}

TEST(Chat, EndsOnF10AndOnALostLink) {
    {
        ChatFixture f(40, 10);
        // The explicit length keeps the bytes after the NUL, where a plain literal would end. NUL
        // and "D" together are the F10 key.
        f.source.console_chunks = {std::string("a\0Db", 4), "c"};
        chat(f.screen, f.source, f.decoder, &f.strings);
        EXPECT_EQ(f.picture.text(0, 0, 2), "  "); // "a" and "b" were dropped with the batch
        EXPECT_LT(f.source.waits, 5);
        EXPECT_FALSE(f.source.lost());
    }
    {
        ChatFixture f(40, 10);
        f.source.link_chunks = {"bye"};
        // The first read delivers "bye"; the next finds the queue empty and returns -1.
        f.source.lose_when_out = true;
        chat(f.screen, f.source, f.decoder, &f.strings);
        EXPECT_TRUE(f.source.lost());
        EXPECT_LT(f.source.waits, 5);
    }
}

TEST(Chat, DoesNothingWithNobodyConnected) {
    ChatFixture f(40, 10);
    f.source.remote = false;
    f.source.console_chunks = {"x"};
    f.screen.at(0, 0) = Cell{'E', 0x07};
    chat(f.screen, f.source, f.decoder, &f.strings);
    EXPECT_EQ(f.source.waits, 0);
    EXPECT_EQ(f.screen.at(0, 0).ch, 'E');
    // The chunk is still queued, so chat returned before reading the console.
    EXPECT_EQ(f.source.console_chunks.size(), 1u);
}
