// A caller's unsent message, kept as a small text file in the user
// directory (<n>.DFT) when a run ends without saving against the caller's
// will.  The file names its caller, so that it is offered to nobody else.
//
// The file, every line ended by CR LF (LF alone is read too):
//
//   SCRIVLET DRAFT 1          the format and its version
//   USER=7                    the caller's user number
//   ALIAS=Tester              the caller's alias and real name
//   NAME=Test Caller
//   WRITTEN=1798200000        when it was written, seconds since 1970 (UTC)
//   BOARD=89ABCDEF01234567    fingerprint of the text the board gave that run
//   TITLE=A test message
//   H=text of a line          one line of the message: H ends its paragraph,
//   S=...                     S wraps on to the next line, W wraps inside a word
//   C=0000033333              its colour codes, when any is not "0"
//   END=2                     the number of lines, which closes the file
//
// Values travel escaped (append_hex_escaped).  The reader is strict: a file
// that is not exactly this (an unknown key, a value out of its bounds, a
// missing field or END, anything after END) is damaged as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bounds the reader holds a draft to.
constexpr int kDraftMaxLines = 9999;
constexpr size_t kDraftLineMax = 160;   // characters of one line
constexpr size_t kDraftTitleMax = 127;
constexpr size_t kDraftNameMax = 63;
// The largest file a draft of kDraftMaxLines full lines, every byte
// escaped, can be; a longer one is damaged.
constexpr size_t kDraftFileMax = 16u * 1024 * 1024;

struct DraftLine {
    std::string text;
    std::string colours;       // one code per character
    bool hard_end = true;      // ends its paragraph
    bool split_in_word = false; // a soft end that cut a word
    bool operator==(const DraftLine&) const = default;
};

struct Draft {
    int32_t user_number = 0;
    std::string alias;
    std::string real_name;
    int64_t written = 0;       // seconds since 1970, UTC
    uint64_t board = 0;        // fingerprint of the board's text of that run
    std::string title;
    std::vector<DraftLine> lines;
    bool operator==(const Draft&) const = default;
};

// The file's bytes; a line's colours may be empty (all "0") or as long as
// its text.  Texts beyond their bounds are cut.
std::string draft_render(const Draft& draft);

// Reads a file's bytes; false, with `out` in no particular state, when the
// file is damaged.  A line's colours come back as long as its text.
bool draft_parse(std::string_view bytes, Draft& out);
