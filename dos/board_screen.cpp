#include "dos/board_screen.h"

#include <string_view>

#include "dos/local_screen.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr size_t kRowWidth = DosLocalScreen::kColumns;
// The most rows above the cursor: the tallest screen less the cursor's row.
constexpr size_t kMostRows = DosLocalScreen::kMaxRows - 1;

bool begins(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The text from position n on ("" when it is shorter).
std::string from(const std::string& text, size_t n) { return n < text.size() ? text.substr(n) : std::string(); }

// The text before the last `mark`, or all of it without one.
std::string before_last(const std::string& text, char mark) {
    const size_t at = text.rfind(mark);
    return at == std::string::npos ? text : text.substr(0, at);
}

void guess_own_board(const std::vector<std::string>& rows, GuessedHeader& out) {
    std::string title;
    std::string destination;
    bool have_title = false;
    for (const std::string& row : rows) {
        if (begins(row, "Title")) {
            title = row;
            have_title = true;
        }
        if (begins(row, "E-mail") || begins(row, "Post") || begins(row, "Multi") || begins(row, "File") ||
            begins(row, "[") || begins(row, "<")) {
            destination = row;
        }
    }
    if (begins(destination, "<")) destination = kTextEmailing + from(before_last(destination, '>'), 1);
    if (!have_title && !rows.empty()) title = rows.back();
    if (begins(title, "Title")) title = from(title, 7);

    if (begins(destination, "E-mail")) {
        destination = from(destination, 10);
    } else if (begins(destination, "Multi")) {
        destination = kTextMultiMail;
    } else if (begins(destination, "Post")) {
        destination = before_last(from(destination, 8), '?');
    } else if (begins(destination, "File")) {
        destination = from(destination, 10);
        title = kTextTextFile;
    } else if (begins(destination, "[")) {
        destination = from(before_last(destination, ']'), 1);
        const size_t further = destination.find('[');
        if (further != std::string::npos) destination = destination.substr(further + 1);
    } else {
        destination = kTextMessageBase;
    }
    out.title = title;
    out.destination = destination;
}

void guess_other_board(const std::vector<std::string>& rows, GuessedHeader& out) {
    out.title = kTextCantTell;
    out.destination = kTextCantTell;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& row = rows[i];
        // The row below the last one is the cursor's own, which is empty.
        const std::string below = i + 1 < rows.size() ? rows[i + 1] : std::string();
        if (begins(row, "Enter message")) out.title = from(below, 1);
        if (begins(row, "To: ")) out.destination = from(row, 4);
        if (begins(row, "Enter user") || begins(row, "Enter name")) out.destination = from(below, 1);
    }
}

} // namespace

std::vector<std::string> read_board_screen(const char* path) {
    std::vector<std::string> rows;
    // A device or a pipe could be read for ever (or wait for a writer):
    // only a plain file can be a picture of a screen.
    if (path == nullptr || !path_is_regular_file(path)) return rows;
    File file = File::open_read(path);
    if (!file) return rows;
    char line[4096];
    int length = 0;
    while ((length = read_text_line(file.get(), line, static_cast<int>(sizeof line))) >= 0) {
        std::string row(line, static_cast<size_t>(length) < kRowWidth ? static_cast<size_t>(length) : kRowWidth);
        row.erase(row.find_last_not_of(' ') + 1);
        // The rows nearest the cursor are the ones a screen still shows.
        if (rows.size() == kMostRows) rows.erase(rows.begin());
        rows.push_back(row);
    }
    return rows;
}

bool guess_header(int bbs, const std::vector<std::string>& rows, GuessedHeader& out) {
    if (bbs == 1) {
        guess_own_board(rows, out);
        return true;
    }
    if (bbs == 2) {
        guess_other_board(rows, out);
        return true;
    }
    return false;
}
