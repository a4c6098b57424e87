// The message file in both directions: loading it into the line store and
// writing the document back, with the reply line, the taglines and the
// result file on a final save.
//
// On disk every line ends in CR LF (LF alone is accepted when loading; a CR
// that is not right before the LF is an ordinary character).  Colours are
// byte 3 codes, or Ctrl-A codes with COLORFMT.  Without COLORFMT a line that
// ends in byte 1 continues its paragraph on the next line (a soft end).
#pragma once

#include <cstdint>
#include <cstdio>

#include "config/settings.h"
#include "core/line_store.h"
#include "util/profile.h"

// Longest line read from a message file; the rest of a longer one is lost.
constexpr int kMessageLineMax = 4095;

// Inserts the file's lines at `index` (clamped to the document) and re-wraps
// what needs it at the document's line width; the cursor is left where it
// was.  Returns the number of lines the document grew by; 0 when there is no
// such file or it holds no lines; -1, with the document untouched, when the
// file is there but can't be opened or a read fails.
int message_file_load(const char* path, Document& doc, int index, const Settings& settings);

// Start-up's load: the file's lines become the whole document (the empty
// line a new document starts with is not kept after them), then re-wrap as
// above.  Returns the number of lines loaded after the re-wrap; 0 and -1 (as
// above) leave the document as it was.
int message_file_load_document(const char* path, Document& doc, const Settings& settings);

// Lines taken from a stored text into a document of their own, wrapped as
// the document they are meant for wraps: a text longer than its line holds
// goes on over further lines, cut inside a word (a re-wrap glues the pieces
// back), and a paragraph is re-wrapped at its width as soon as it is
// complete, when it runs over more than one line or is too wide.  The
// re-wrap then only ever adds lines at the end, so a text of any number of
// over-wide lines is taken in time proportional to its size.
class WrappedText {
public:
    explicit WrappedText(const Document& target);
    // One stored line: `count` characters with a colour code each; a soft
    // end (hard_end 0) cut inside a word when split_in_word is 1.
    void append(const char* text, const char* codes, int count, uint8_t hard_end, uint8_t split_in_word);
    // The lines, the last paragraph re-wrapped too (it may end soft).  A
    // text of no lines gives the one empty line of a new document.
    Document finish();
    bool empty() const { return empty_; }

private:
    void end_paragraph();

    Document doc_;
    bool empty_ = true;
    int paragraph_start_ = 0;
};

enum class ReplyChoice : int { none = 0, yes = 1, no = 2, maybe = 3 };

// What follows the message text: nothing (SAVE AND CONTINUE, SAVE AS), the
// reply line and taglines (a normal final save), or the same with taglines
// told that the caller asked for a quiet save.
enum class SaveExtras : int { none = 0, normal = 1, quiet = 2 };

// Appends the taglines to the open message file; returns 1 when it wrote
// anything, 0 when nothing applied.  Write errors on the file are noticed by
// the save itself.
using TaglineHook = int (*)(std::FILE* file, bool anonymous, bool quiet, void* context);

class StringSource;

struct SaveOptions {
    bool final = false;                 // also write the result file
    SaveExtras extras = SaveExtras::none;
    ReplyChoice reply = ReplyChoice::none;
    bool anonymous = false;
    TaglineHook tagline = nullptr;      // called unless extras is none
    void* tagline_context = nullptr;
    // For the result file of a final save (RESULT setting 1 or 2).
    const char* exchange_dir = "";
    const char* title = "";
    StringSource* strings = nullptr;    // the reply line's and the failure's texts; null: built-in
    const Profile* profile = &kWin32Profile; // the version written into RESULT.ED
};

// Writes the document to `path`.  The old file is replaced only once the new
// text is completely on disk, so a failed save never costs the caller the
// message.  On failure the status message becomes "Could not open" and the
// path, and false is returned.  A result file that can't be written does not
// fail the save; the status message then says so.
bool message_file_save(const char* path, const Document& doc, const Settings& settings, const SaveOptions& options,
                       char* status_message, int status_size);
