// The renderer's bytes played into a real terminal emulator: after every
// update the emulator must show exactly the desired screen, character and
// colour, with its cursor where the editor put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/editing.h"
#include "core/line_store.h"
#include "support/vterm_terminal.h"
#include "term/editor_screen.h"
#include "term/screen.h"

namespace {

// What a caller's terminal shows for a drawn character: bytes that would
// steer the terminal go out as "?".
unsigned char shown_byte(unsigned char ch) {
    return (ch < 0x20 || ch == 0x7F) ? '?' : ch;
}

struct Link {
    VTermTerminal* term = nullptr;
    int writes = 0;
};

void to_terminal(const char* data, size_t length, void* context) {
    auto* link = static_cast<Link*>(context);
    ++link->writes;
    link->term->feed(std::string_view(data, length));
}

class ScreenOnTerminal : public ::testing::Test {
protected:
    void SetUp() override { start(80, 24); }

    void start(int width, int height) {
        screen_alloc(screen, width, height);
        if (term_) {
            term_->resize(width, height);
        } else {
            term_ = std::make_unique<VTermTerminal>(width, height);
        }
        link_.term = term_.get();
        screen_set_remote(screen, to_terminal, &link_);
    }

    // One update, then the terminal must match the desired screen.
    void update_and_check(const std::string& where) {
        link_.writes = 0;
        size_t sent = screen_update(screen);
        ASSERT_EQ(link_.writes, sent > 0 ? 1 : 0) << where;
        const Screen& s = screen;
        for (int r = 0; r < s.height; ++r) {
            for (int c = 0; c < s.width; ++c) {
                // The bottom-right cell is never written, so it keeps what
                // the clear left.
                Cell want = (c == s.width - 1 && r == s.height - 1) ? kBlankCell : s.at(c, r);
                want.ch = shown_byte(want.ch);
                std::optional<Cell> got = term_->cell(c, r);
                if (got != want) {
                    ASSERT_TRUE(got.has_value()) << where << " at " << c << "," << r;
                    ASSERT_EQ(got->ch, want.ch) << where << " at " << c << "," << r;
                    ASSERT_EQ(int(got->attr), int(want.attr)) << where << " at " << c << "," << r;
                }
            }
        }
        auto [col, row] = term_->cursor();
        ASSERT_EQ(col, std::clamp(s.cursor_col, 0, s.width - 1)) << where;
        ASSERT_EQ(row, std::clamp(s.cursor_row, 0, s.height - 1)) << where;
        ASSERT_EQ(s.remote_col, col) << where;
        ASSERT_EQ(s.remote_row, row) << where;
    }

    Screen screen;
    std::unique_ptr<VTermTerminal> term_;
    Link link_;
};

// Random text, mostly what callers type, with some code page 437 glyphs and
// now and then a control byte.
std::string random_text(std::mt19937& rng, int max_length) {
    std::uniform_int_distribution<int> length(0, max_length);
    std::uniform_int_distribution<int> kind(0, 99);
    std::string text;
    for (int i = length(rng); i > 0; --i) {
        int k = kind(rng);
        if (k < 80) {
            text.push_back(static_cast<char>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng)));
        } else if (k < 97) {
            text.push_back(static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xFF)(rng)));
        } else {
            text.push_back(static_cast<char>(std::uniform_int_distribution<int>(1, 0x1F)(rng)));
        }
    }
    return text;
}

// Text with colour codes in it, as prompts and titles carry them.
std::string random_coloured(std::mt19937& rng, int max_length) {
    std::string text = random_text(rng, max_length);
    std::string out;
    for (char ch : text) {
        if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) {
            out.push_back('\x03');
            out.push_back("0123456789AbF\x1e\x47"[std::uniform_int_distribution<int>(0, 14)(rng)]);
        }
        if (ch != '\x03') out.push_back(ch);
    }
    return out;
}

TEST_F(ScreenOnTerminal, KnownCasesLookRight) {
    screen_put_text(screen, 0, 0, "Title: ", 0x0E);
    screen_put_coloured(screen, 7, 0, "\x03" "4Hello\x03" "6!", -1, nullptr);
    for (int c = 0; c < 80; ++c) screen_put(screen, c, 22, '=', 0x1F);
    screen_put(screen, 79, 23, '#', 0x8C); // bottom right: never sent
    screen_put_text(screen, 0, 23, "\x80\x9b\xb3\xdb\xff", 0x07);
    set_cursor(screen, 3, 5);
    update_and_check("first");
    update_and_check("unchanged");
    screen_put(screen, 10, 5, 'a', 0x07);
    screen_put(screen, 12, 5, 'b', 0x70);
    screen_put(screen, 0, 6, 'c', 0x07);
    update_and_check("short moves");
    request_full_redraw(screen);
    update_and_check("redraw");
}

// Drawing through every primitive, full redraws and new screen sizes.
TEST_F(ScreenOnTerminal, RandomDrawingStaysInStep) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        start(pick(40, 161), pick(10, 60));
        for (int step = 0; step < 200; ++step) {
            const Screen& s = screen;
            int ops = pick(1, 4);
            for (int i = 0; i < ops; ++i) {
                switch (pick(0, 12)) {
                case 0:
                    screen_fill(screen, static_cast<uint8_t>(pick(0, 255)));
                    break;
                case 1:
                    screen_clear_rows(screen, pick(-2, s.height), pick(-2, s.height + 2), static_cast<uint8_t>(pick(0, 255)));
                    break;
                case 2:
                case 3: {
                    std::string text = random_text(rng, 30);
                    screen_put_text(screen, pick(-5, s.width), pick(0, s.height - 1), text.c_str(), static_cast<uint8_t>(pick(0, 255)));
                    break;
                }
                case 4:
                case 5: {
                    std::string text = random_coloured(rng, 50);
                    char colour = "0123456789"[pick(0, 9)];
                    screen_put_coloured(screen, pick(-3, s.width), pick(0, s.height - 1), text.c_str(), pick(-1, 60), &colour);
                    break;
                }
                case 6:
                case 7:
                case 8: {
                    // A few nearby cells on one row: the short moves.
                    int row = pick(0, s.height - 1);
                    int col = pick(0, s.width - 1);
                    for (int k = pick(1, 6); k > 0 && col < s.width; --k) {
                        screen_put(screen, col, row, static_cast<unsigned char>(pick(0x20, 0xFF)), static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 0x07));
                        col += pick(1, 5);
                    }
                    break;
                }
                case 9: {
                    // Row ends and starts: CR LF and the wrap at the last column.
                    int row = pick(0, s.height - 2);
                    screen_put(screen, s.width - 1, row, static_cast<unsigned char>(pick(0x21, 0x7E)), 0x07);
                    screen_put(screen, 0, row + 1, static_cast<unsigned char>(pick(0x21, 0x7E)), 0x07);
                    screen_put(screen, s.width - pick(1, 3), s.height - 1, 'Z', static_cast<uint8_t>(pick(0, 255)));
                    break;
                }
                case 10:
                    request_full_redraw(screen);
                    break;
                case 11:
                    if (pick(0, 9) == 0) start(pick(40, 161), pick(10, 60));
                    break;
                default:
                    break;
                }
            }
            set_cursor(screen, pick(-2, s.width + 2), pick(-2, s.height + 2));
            update_and_check("seed " + std::to_string(seed) + " step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
    }
}

// The header and status texts, and the screen they are drawn on.
struct RowTexts {
    Screen* screen;
    std::string texts[3];
};

void status_row(EditorRow which, int row, void* context) {
    auto* rows = static_cast<RowTexts*>(context);
    screen_put_coloured(*rows->screen, 0, row, rows->texts[static_cast<int>(which)].c_str(), rows->screen->width - 1,
                        nullptr);
}

// The editor's own screen over a document being edited: typing in colour,
// deleting, new lines, moves, marked blocks, header modes and scrolling.
TEST_F(ScreenOnTerminal, RandomEditingStaysInStep) {
    for (unsigned seed = 100; seed < 106; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        int width = pick(40, 161);
        start(width, pick(10, 50));
        Document doc;
        doc.line_width = std::min(width, 161) - 1;
        RowTexts rows{&screen, {"\x03" "2Title : \x03" "0" + random_coloured(rng, 40), "\x03" "2Dest  : \x03" "0All",
                                "\x03" "2ESC\x03" "5 to Save, \x03" "2CTRL-O\x03" "5 for Help\x03" "0"}};
        EditorView view;
        view.draw_row = status_row;
        view.context = &rows;
        for (int step = 0; step < 300; ++step) {
            int k = pick(0, 99);
            if (k < 55) {
                doc.type_character(static_cast<char>(pick(0, 30) == 0 ? pick(0x80, 0xFF) : pick(0x20, 0x7E)));
            } else if (k < 60) {
                doc.current_colour = "0123456789"[pick(0, 9)];
            } else if (k < 66) {
                doc.delete_left();
            } else if (k < 70) {
                doc.delete_right();
            } else if (k < 76) {
                // Enter: split the line at the cursor.
                Line rest = new_line();
                Line& here = doc.line(doc.cursor_line);
                for (int i = doc.cursor_column; i < here.length; ++i) {
                    rest.text[static_cast<size_t>(rest.length)] = here.text[static_cast<size_t>(i)];
                    rest.colour[static_cast<size_t>(rest.length++)] = here.colour[static_cast<size_t>(i)];
                }
                here.length = static_cast<int16_t>(std::min<int>(doc.cursor_column, here.length));
                here.hard_end = 1;
                doc.insert_line(doc.cursor_line + 1, rest);
                doc.set_cursor(doc.cursor_line + 1, 0);
            } else if (k < 86) {
                doc.set_cursor(doc.cursor_line + pick(-25, 25), pick(0, 170));
            } else if (k < 89) {
                doc.block_start = pick(-1, doc.line_count());
                doc.block_end = pick(-1, doc.line_count());
            } else if (k < 92) {
                view.header_mode = (view.header_mode + 1) % 5;
            } else if (k < 94) {
                view.scroll = !view.scroll;
            } else if (k < 96) {
                doc.insert_mode = !doc.insert_mode;
            } else if (k < 98) {
                rows.texts[2] = random_coloured(rng, 90);
            } else {
                request_full_redraw(screen);
            }
            draw_editor_screen(screen, doc, view);
            update_and_check("seed " + std::to_string(seed) + " step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
    }
}

// Two terminals side by side: one fed by the plain renderer, one by the
// renderer that may also insert, delete and erase.  After every update both
// must show the same characters in the same colours, with the cursor in the
// same place, across the whole terminal: it may be wider than the screen,
// as a caller's often is than the board's width.
class PlainBesideExtended {
public:
    PlainBesideExtended(int width, int height, int terminal_width = 0)
        : terminal_width_(std::max(terminal_width, width)), plain_term_(terminal_width_, height),
          extended_term_(terminal_width_, height) {
        screen_alloc(plain, width, height);
        screen_alloc(extended, width, height);
        screen_set_ansi_extensions(extended, true);
        plain_link_.term = &plain_term_;
        extended_link_.term = &extended_term_;
        screen_set_remote(plain, to_terminal, &plain_link_);
        screen_set_remote(extended, to_terminal, &extended_link_);
    }

    // Sends the plain screen's picture to both terminals and compares them.
    void update_and_compare(const std::string& where) {
        extended.desired = plain.desired;
        set_cursor(extended, plain.cursor_col, plain.cursor_row);
        plain_bytes += screen_update(plain);
        extended_bytes += screen_update(extended);
        // Only rows that either terminal changed can differ now.
        int first = plain.height;
        int last = -1;
        for (VTermTerminal* term : {&plain_term_, &extended_term_}) {
            int from = 0;
            int to = 0;
            if (term->take_damage(from, to)) {
                first = std::min(first, from);
                last = std::max(last, to);
            }
        }
        for (int r = std::max(first, 0); r <= std::min(last, plain.height - 1); ++r) {
            for (int c = 0; c < terminal_width_; ++c) {
                std::optional<Cell> want = plain_term_.cell(c, r);
                std::optional<Cell> got = extended_term_.cell(c, r);
                ASSERT_TRUE(want.has_value() && got.has_value()) << where << " at " << c << "," << r;
                ASSERT_EQ(got->ch, want->ch) << where << " at " << c << "," << r;
                ASSERT_EQ(int(got->attr), int(want->attr)) << where << " at " << c << "," << r;
            }
        }
        ASSERT_EQ(extended_term_.cursor(), plain_term_.cursor()) << where;
        ASSERT_EQ(extended.remote_col, plain.remote_col) << where;
        ASSERT_EQ(extended.remote_row, plain.remote_row) << where;
    }

    Screen plain;
    Screen extended;
    size_t plain_bytes = 0;
    size_t extended_bytes = 0;

private:
    int terminal_width_;
    VTermTerminal plain_term_;
    VTermTerminal extended_term_;
    Link plain_link_;
    Link extended_link_;
};

// An 80-column screen on a 100-column terminal: a character inserted at
// the start of a full row, then deleted again, must not bring back the
// cells that inserting pushed past the screen's edge.
TEST(ExtendedRenderer, LeavesNothingRightOfANarrowerScreen) {
    PlainBesideExtended screens(80, 24, 100);
    Screen& screen = screens.plain;
    std::string full;
    for (int i = 0; i < 77; ++i) full += static_cast<char>('a' + i % 26);
    full += "zab"; // columns 78 to 80
    for (const std::string& row : {full, "." + full.substr(0, 79), ".." + full.substr(0, 78), full.substr(0, 70),
                                   "." + full.substr(0, 70), full.substr(0, 70)}) {
        screen_fill(screen, 0x07);
        screen_put_text(screen, 0, 5, row.c_str(), 0x07);
        set_cursor(screen, 0, 5);
        screens.update_and_compare(row);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // The extended renderer did shift the short row, where only blanks
    // went past the edge.
    EXPECT_LT(screens.extended_bytes, screens.plain_bytes);
}

// A thousand short editing sessions on screens of many sizes, through the
// editor's own editing functions: typing and deleting anywhere in a line,
// new and deleted lines, paging, colours, header modes and marked blocks,
// with now and then a stray cell or a coloured fill to unsettle the
// colours in force.
TEST(ExtendedRenderer, ShowsWhatThePlainRendererShows) {
    size_t plain_bytes = 0;
    size_t extended_bytes = 0;
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int width = pick(0, 3) == 0 ? pick(40, 161) : pick(40, 80);
        const int height = pick(0, 3) == 0 ? pick(10, 40) : pick(10, 24);
        // Every third terminal is wider than the screen.
        const int terminal_width = pick(0, 2) == 0 ? width + pick(1, 40) : width;
        PlainBesideExtended screens(width, height, terminal_width);
        Screen& screen = screens.plain;
        Document doc;
        doc.line_width = std::min(width, 161) - 1;
        ByteFlags colours{};
        for (unsigned char c = '0'; c <= '9'; ++c) colours[c] = 1;
        // A message to edit: lines of words, some in colour.
        for (int i = pick(0, 60); i > 0; --i) {
            Line line = new_line();
            char colour = "0000000123456789"[pick(0, 15)];
            for (int n = pick(0, doc.line_width); n > 0; --n) {
                insert_at(line, line.length, static_cast<char>(pick(0, 5) == 0 ? ' ' : pick(0x21, 0x7E)), colour);
            }
            line.hard_end = static_cast<uint8_t>(pick(0, 1));
            doc.insert_line(doc.line_count() - 1, line);
        }
        doc.set_cursor(pick(0, doc.line_count() - 1), pick(0, 40));
        RowTexts rows{&screen, {"\x03" "2Title : \x03" "0" + random_coloured(rng, 40), "\x03" "2Dest  : \x03" "0All",
                                "\x03" "2ESC\x03" "5 to Save, \x03" "2CTRL-O\x03" "5 for Help\x03" "0"}};
        EditorView view;
        view.draw_row = status_row;
        view.context = &rows;
        view.scroll = pick(0, 1) == 1;
        const int window = std::max(height - 4, 1);
        for (int step = 0; step < 20; ++step) {
            int k = pick(0, 99);
            if (k < 30) {
                for (int n = pick(1, 3); n > 0; --n) {
                    type_byte(doc, static_cast<unsigned char>(pick(0, 30) == 0 ? pick(0x80, 0xFF) : pick(0x20, 0x7E)),
                              colours);
                }
            } else if (k < 34) {
                doc.current_colour = "0123456789"[pick(0, 9)];
            } else if (k < 42) {
                backspace(doc);
            } else if (k < 48) {
                delete_character(doc);
            } else if (k < 53) {
                enter_split(doc, 9999);
            } else if (k < 58) {
                delete_cursor_line(doc);
            } else if (k < 61) {
                insert_blank_line_before(doc, 9999);
            } else if (k < 64) {
                cursor_page_down(doc, window);
            } else if (k < 67) {
                cursor_page_up(doc, window);
            } else if (k < 76) {
                doc.set_cursor(doc.cursor_line + pick(-3, 3), pick(0, doc.line_width));
            } else if (k < 80) {
                erase_word_left(doc);
            } else if (k < 83) {
                delete_to_end_of_line(doc);
            } else if (k < 85) {
                doc.block_start = pick(-1, doc.line_count());
                doc.block_end = pick(-1, doc.line_count());
            } else if (k < 87) {
                view.header_mode = (view.header_mode + 1) % 5;
            } else if (k < 89) {
                doc.insert_mode = !doc.insert_mode;
            } else if (k < 91) {
                rows.texts[2] = random_coloured(rng, 90);
            } else if (k < 93) {
                request_full_redraw(screens.plain);
                request_full_redraw(screens.extended);
            }
            draw_editor_screen(screen, doc, view);
            if (k >= 93) {
                // Cells the editor would not draw: odd colours anywhere,
                // the bottom row and the last column included.
                for (int n = pick(1, 8); n > 0; --n) {
                    screen_put(screen, pick(width - 3, width - 1), pick(0, height - 1),
                               static_cast<unsigned char>(pick(0x20, 0xFF)), static_cast<uint8_t>(pick(0, 255)));
                }
                if (pick(0, 3) == 0) screen_clear_rows(screen, pick(0, height), pick(0, height), static_cast<uint8_t>(pick(0, 255)));
            }
            screens.update_and_compare("seed " + std::to_string(seed) + " step " + std::to_string(step));
            if (::testing::Test::HasFatalFailure()) return;
        }
        plain_bytes += screens.plain_bytes;
        extended_bytes += screens.extended_bytes;
    }
    // The point of it all: fewer bytes for the same screens.
    EXPECT_LT(extended_bytes, plain_bytes);
    RecordProperty("plain_bytes", std::to_string(plain_bytes));
    RecordProperty("extended_bytes", std::to_string(extended_bytes));
}

} // namespace
