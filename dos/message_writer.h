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
// written, nor is the line `left_out`, nor the empty lines after the last
// line written with text.  `tail` (a tagline, ready with its line ends)
// follows the text.
std::string dos_message_bytes(const Document& doc, int bbs, int left_out, const std::string& tail);

// Replaces the file with those bytes in one step; false, leaving the old
// file as it was, when it can't be written.
bool dos_write_message(const char* path, const std::string& bytes);

// The result file the board reads after a save, by the result setting: 1
// RESULT.ED, two lines (the anonymous value and the title); 2 FEDIT.INF, an
// 84-byte record (length byte, 81 bytes of title ended by a zero byte, the
// anonymous value as a 16-bit little-endian number at offset 82).  The
// anonymous value is 1, 0, or -1 for a message ended with "/SN".  Empty for
// any other setting.
std::string dos_result_bytes(int result_setting, const char* title, int anonymous);

// Tells the board what changed, in `dir` (the current directory when
// empty): the result file
// is written when `anonymous` is not 0 or the title was changed, and an
// older one is deleted otherwise.  False when the file could not be written
// or the older one could not be deleted (the message is saved all the same,
// but the board would miss the title or the anonymity).
bool dos_write_result_file(const std::string& dir, int result_setting, const char* title, int anonymous, bool title_changed);
