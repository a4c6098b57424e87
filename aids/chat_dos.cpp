/*
 * Shows the chat in the DOS layout, split or plain, on top of the loop in chat_run. Typed bytes go
 * only into a DosChatArea, which holds its text as lines of coloured cells; show then copies the
 * areas to the screen on the next turn. Because the lines are kept, words can wrap, be taken back
 * and survive when an area fills up. In plain chat both sides share one area.
 */
#include "aids/chat_dos.h"

#include <algorithm>
#include <string>
#include <utility>

#include "aids/chat.h"
#include "config/string_numbers.h"
#include "term/colour.h"
#include "util/control_bytes.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kRowsBelow27 = 24;
constexpr int kFewRows = 27;

bool blank(const Cell& cell) { return cell.ch == ' '; }

} // namespace

DosChatArea::DosChatArea(int top, int bottom, int width)
    : top_(top), width_(std::max(width, 2)), lines_(static_cast<size_t>(std::max(bottom - top + 1, 1))) {}

void DosChatArea::next_line() {
    if (row_ + 1 < static_cast<int>(lines_.size())) {
        ++row_;
        return;
    }
    // Full: the last lines go to the top, the rest is cleared, and typing
    // goes on below them.
    const size_t kept = std::min<size_t>(kKeptLines, lines_.size() - 1);
    // In an area of 11 lines the last four go to rows 0 to 3 and row_ becomes 4. The minus one
    // above leaves at least one empty row for typing, even in an area shorter than five lines.
    std::vector<std::vector<Cell>> moved(lines_.size());
    std::copy(lines_.end() - static_cast<long>(kept), lines_.end(), moved.begin());
    lines_.swap(moved);
    row_ = static_cast<int>(kept);
}

void DosChatArea::type(unsigned char b, uint8_t attr, bool words) {
    std::vector<Cell>& line = lines_[static_cast<size_t>(row_)];
    if (b == kBackspace || b == kDel) {
        if (!line.empty()) line.pop_back();
        return;
    }
    if (b == kCr || b == kLf) {
        next_line();
        return;
    }
    if (words && b == kCtrlX) {
        line.clear();
        return;
    }
    // Blanks at the end go first, then the word: "see the " becomes "see ".
    if (words && b == kCtrlW) {
        while (!line.empty() && blank(line.back())) line.pop_back();
        while (!line.empty() && !blank(line.back())) line.pop_back();
        return;
    }
    if (b < 0x20) return;
    line.push_back(Cell{b, attr});
    // The bottom-right cell stays free: the line breaks before the last
    // column.
    if (static_cast<int>(line.size()) < width_ - 1) return;
    std::vector<Cell> carried;
    // At width 10 the ninth cell breaks the line: "see the c" leaves "see the" and carries "c",
    // the blank between them dropped. Nothing is carried when there is no blank, or the last blank
    // is the line's final or first cell; the next line then starts empty.
    if (words) {
        const auto space = std::find_if(line.rbegin(), line.rend(), blank);
        if (space != line.rend() && space != line.rbegin() && space.base() != line.begin() + 1) {
            carried.assign(space.base(), line.end());
            line.erase(space.base() - 1, line.end());
        }
    }
    next_line();
    // next_line may have replaced the lines, so `line` no longer serves and the row is looked up
    // again.
    lines_[static_cast<size_t>(row_)] = std::move(carried);
}

void DosChatArea::draw(Screen& screen) const {
    for (size_t r = 0; r < lines_.size(); ++r) {
        const int row = top_ + static_cast<int>(r);
        screen_clear_rows(screen, row, row, 0x07);
        const std::vector<Cell>& line = lines_[r];
        for (size_t c = 0; c < line.size(); ++c) screen_put(screen, static_cast<int>(c), row, line[c].ch, line[c].attr);
    }
}

// 25 or 26 rows give 24, 27 and more stay as they are, and 20 stays 20.
int dos_chat_rows(int height) { return height < kFewRows ? std::min(height, kRowsBelow27) : height; }

namespace {

// The frame: the split chat's label, divider and title, or the plain
// chat's title.
void draw_dos_frame(Screen& screen, StringSource* strings, bool plain, int rows) {
    screen_fill(screen, 0x07);
    const char* title = numbered_string(strings, kStringChatTitle);
    const int width = screen.width;
    char colour = '7';
    if (plain) {
        screen_put_coloured(screen, 0, 0, title, width - 1, &colour);
        return;
    }
    screen_put_coloured(screen, 0, 0, kTextChatMode, width - 1, &colour);
    const int middle = rows / 2;
    for (int c = 0; c < width - 1; ++c) screen_put(screen, c, middle, '=', code_to_attribute('7'));
    std::string middle_text = std::string(" ") + title + " ";
    const int start = std::max(0, (width - 1 - visible_length(middle_text.c_str())) / 2);
    colour = '0';
    screen_put_coloured(screen, start, middle, middle_text.c_str(), width - 1 - start, &colour);
}

} // namespace

namespace {

// The DOS program's face: typing areas that keep their lines, split in two
// halves or one area for both sides.
class DosFace final : public ChatFace {
public:
    // With 24 rows the sysop has 1 to 11, the divider is on 12 and the caller has 13 to 23. In
    // plain chat caller_ refers to sysop_, so both sides' bytes land in the same lines in the
    // order they are read.
    DosFace(const Screen& screen, StringSource* strings, bool plain)
        : strings_(strings), plain_(plain), rows_(std::min(dos_chat_rows(screen.height), screen.height)),
          sysop_(plain ? DosChatArea(2, rows_ - 1, screen.width) : DosChatArea(1, rows_ / 2 - 1, screen.width)),
          caller_half_(rows_ / 2 + 1, rows_ - 1, screen.width), caller_(plain ? sysop_ : caller_half_) {}
    void draw_frame(Screen& screen) override { draw_dos_frame(screen, strings_, plain_, rows_); }
    void sysop_typed(Screen&, unsigned char b) override { sysop_.type(b, code_to_attribute('2'), !plain_); }
    void caller_typed(Screen&, unsigned char b) override { caller_.type(b, code_to_attribute('1'), !plain_); }
    void show(Screen& screen, bool caller_last) override {
        sysop_.draw(screen);
        if (!plain_) caller_.draw(screen);
        const DosChatArea& current = caller_last ? caller_ : sysop_;
        set_cursor(screen, current.cursor_column(), current.cursor_row());
    }
    // In the plain chat a key sequence is no ending.
    bool escape_starts_keys() const override { return plain_; }

private:
    StringSource* strings_;
    bool plain_;
    // Must stay declared before the areas: members are initialised in this order, and the areas'
    // rows are worked out from it.
    int rows_;
    DosChatArea sysop_;
    DosChatArea caller_half_;
    DosChatArea& caller_;
};

} // namespace

void dos_chat(Screen& screen, InputSource& source, KeyDecoder& decoder, StringSource* strings, bool plain) {
    DosFace face(screen, strings, plain);
    chat_run(screen, source, decoder, face);
}
