// The DOS build's message writer: the message file's bytes as the DOS
// program leaves them for the board, with its own soft line ends, its closing
// colour code on every coloured line, and the caller's control lines left
// out.
#pragma once

#include <string>

class Document;

// What the last non-empty line says about the save: "/SY" (or "/ESY") makes
// the message anonymous (1), "/SN" (or "/ESN") writes -1, anything else 0;
// a last line beginning with "/S" (either case) is not written.
struct DosMessageEnding {
    int anonymous = 0;
    int left_out = -1; // the line not written, -1 none
};
DosMessageEnding dos_message_ending(const Document& doc);

// The file's bytes: every line with its colour codes (closed with Ctrl-C
// "0" when the last code is another), then Ctrl-A CR LF after a soft end
// for board type 1 or 3, byte 0x8D for board type 2, CR LF otherwise.
// Lines of 1 to 9 characters starting with a backslash and with "S" as
// second or third character are the caller's control lines and are not
// written, nor is the line `left_out`.  `tail` (a tagline, ready with its
// line ends) follows the text.
std::string dos_message_bytes(const Document& doc, int bbs, int left_out, const std::string& tail);

// Replaces the file with those bytes in one step; false, leaving the old
// file as it was, when it can't be written.
bool dos_write_message(const char* path, const std::string& bytes);
