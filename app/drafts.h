// Drafts: a caller never loses a message to a dropped line.  With DRAFTS
// on and a caller the board named, the message and its title are kept as
// that caller's draft in the user directory (<n>.DFT) while the caller
// types, at most kCheckMs behind, and once more when the run ends without
// saving against the caller's will (a lost link, the idle time-out, a
// termination or hang-up signal).  The caller's next run offers it before
// the first key; a run that saves, or that the caller gives up on purpose,
// deletes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/draft_file.h"
#include "core/line_store.h"

struct Session;
struct PromptContext;

// Where the offer is made: the editor asks on the bottom row over the
// board's text; the DOS build on a screen of its own, with its 12-hour
// clock.
enum class DraftLayout { editor, dos };

// Whose draft it is: the caller's user number and names, as the board gave
// them.
struct DraftOwner {
    int32_t user_number = 0;
    std::string alias;
    std::string real_name;
};

// A fingerprint of the text, colours and line ends of a document (and of a
// title, when one is given): equal messages give equal fingerprints.
uint64_t document_fingerprint(const Document& doc, std::string_view title = {});

// The draft of a document as it stands.
Draft draft_of(const Document& doc, std::string_view title, const DraftOwner& owner, uint64_t board, int64_t written);

// user_dir joined with "<n>.DFT"; user numbers below 2 use 1, as the
// caller's defaults do.
std::string draft_file_name(const std::string& user_dir, int32_t user_number);

// Deletes every draft of the user directory ("<n>.DFT") last written more
// than `days` days before `now` (seconds since 1970); returns how many.
int draft_sweep(const std::string& user_dir, int32_t days, int64_t now);

// Puts a draft's text into the document the board gave, wrapped at the
// document's width.  When the board gave the same text as in the run the
// draft was kept from (its BOARD fingerprint is `board`), the draft already
// holds that text as the caller left it and becomes the whole document;
// otherwise it goes after the board's text, in place of the empty line the
// caller would have started on.  What would pass max_lines is left out;
// returns the number of lines left out.  The cursor ends at the end of the
// draft's text.
int draft_resume(Document& doc, const Draft& draft, uint64_t board, int32_t max_lines);

// The time a draft was written, as the layout shows times.
std::string draft_time_text(int64_t written, DraftLayout layout);

enum class DraftAnswer { resume, discard, none };
// Asks whether to resume the unsent message, until Y (or Enter) or N;
// `none` when the link went or the caller timed out meanwhile.
DraftAnswer draft_offer(PromptContext& ctx, const Draft& draft, DraftLayout layout);

// The caller's draft file for one run, and what it stands for.
class DraftKeeper {
public:
    // How far the draft on disk may fall behind the caller's typing: well
    // inside the 30 seconds a caller may lose when the process is killed
    // outright, whatever a slow disk takes to write it.
    static constexpr uint32_t kCheckMs = 25000;

    // Keeps `path` for `owner`; `board` is the fingerprint of the board's
    // text, `start` that of the text and title the run began with.
    void begin(std::string path, DraftOwner owner, uint64_t board, uint64_t start, uint32_t now_ms);
    bool active() const { return active_; }

    enum class Found {
        none,    // no draft
        damaged, // not a draft file: deleted
        foreign, // another caller's: left alone, never shown
        expired, // older than `days`: deleted
        offered, // the caller's own, in `out`
    };
    Found read(Draft& out, int64_t now, int32_t days);

    // The caller took the draft: the file stands for the document as it is
    // now, and is not written again until it changes.
    void taken(const Document& doc, std::string_view title);
    // The caller declined it: it is deleted.
    void discard();

    // Brings the file up to the document: written when the text or title
    // changed since the file was last written, deleted when they are back
    // to what the board gave.  False when a write failed.
    bool sync(const Document& doc, std::string_view title, int64_t now);
    // sync, at most once every kCheckMs.
    void tick(uint32_t now_ms, const Document& doc, std::string_view title);
    // The run saved, or the caller gave it up: the caller's draft goes.
    void forget();

    // What the keeper wrote so far: files and bytes.
    int writes() const { return writes_; }
    uint64_t bytes_written() const { return bytes_written_; }

private:
    bool write(const Document& doc, std::string_view title, int64_t now);
    void remove();

    bool active_ = false;
    std::string path_;
    DraftOwner owner_;
    uint64_t board_ = 0;
    uint64_t start_ = 0;
    // What the file on disk stands for: the fingerprint of the document and
    // title it holds, or `start_` while it holds nothing of this run's.
    uint64_t on_disk_ = 0;
    bool own_ = false; // the file, when there is one, is this caller's
    uint32_t next_check_ = 0;
    int writes_ = 0;
    uint64_t bytes_written_ = 0;
};

// Start-up, once the board's message is loaded and the line limit settled,
// before the first key: with DRAFTS on, drafts older than DRAFTDAYS go;
// with a caller the board identified, the caller's own draft is offered,
// and the draft is kept from then on.
void drafts_start(Session& s, DraftLayout layout, bool caller_identified);
// After the command loop: a run that ended unsaved against the caller's
// will keeps the message as the draft; any other end deletes the caller's.
void drafts_finish(Session& s);
