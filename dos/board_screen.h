// What the board's screen says about the message when the board leaves no
// caller file: the rows above the cursor as the editor finds them at start,
// and the title and destination guessed from them for the boards whose
// screens are known.
#pragma once

#include <string>
#include <vector>

// The board's screen at start, top row first, each row's trailing blanks
// removed; the last row is the one just above the cursor.  Read from the
// text file `path` (its lines are the rows, at most 80 characters each, and
// at most the 59 last lines, which fit above the cursor of the tallest
// screen); empty when there is no such file or it is no plain file.
std::vector<std::string> read_board_screen(const char* path);

struct GuessedHeader {
    std::string title;
    std::string destination;
};

// Guesses from the rows (top row first, the last just above the cursor) by
// the board type: 1 this board's own screens, 2 the other board's; any other
// type guesses nothing and gives false.
bool guess_header(int bbs, const std::vector<std::string>& rows, GuessedHeader& out);
