/*
 * Keeps a caller's unsaved message in a file and offers it back at the next run. drafts_start
 * sweeps old files, reads the caller's draft, merges it into the document if wanted and then hangs
 * tick on the decoder's pump hook; drafts_finish unhooks it and either syncs or deletes. Whether
 * to write is decided by comparing fingerprints: start_ stands for the message the run began with,
 * on_disk_ for what the file holds. The keeper's remove deletes nothing until read or write has
 * set own_.
 */
#include "app/drafts.h"

#include <algorithm>
#include <cstring>

#include "app/message_file.h"
#include "app/session.h"
#include "config/settings.h"
#include "platform/file_time.h"
#include "platform/platform.h"
#include "term/prompts.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// FNV-1a, 64 bits.
class Fingerprint {
public:
    void add(std::string_view bytes) {
        for (char c : bytes) {
            // The cast matters where char is signed: byte 0xE9 would otherwise widen to a negative
            // number and flip all the upper bits of the value.
            value_ ^= static_cast<unsigned char>(c);
            value_ *= 0x100000001B3ULL;
        }
    }
    void add_byte(uint8_t byte) { add(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xCBF29CE484222325ULL;
};

// "<digits>.DFT" in any letter case: the only files the sweep may delete.
bool is_draft_name(std::string_view name) {
    // Five is one digit plus ".DFT", fourteen is ten digits plus ".DFT", enough for the largest
    // 32-bit user number. The lower bound also keeps the subtraction below from wrapping.
    if (name.size() < 5 || name.size() > 14) return false;
    const std::string_view number = name.substr(0, name.size() - 4);
    return compare_nocase(std::string(name.substr(number.size())).c_str(), ".DFT") == 0 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Sweep {
    std::string dir;
    int64_t oldest;
    int removed = 0;
};

int sweep_entry(const char* name, bool is_directory, void* context) {
    Sweep& sweep = *static_cast<Sweep*>(context);
    if (is_directory || !is_draft_name(name)) return 0;
    const std::string path = join_path(sweep.dir.c_str(), name);
    int64_t written = 0;
    // A file whose time cannot be read is kept, and so is one written exactly at the limit. The
    // count goes up after a deletion that worked.
    if (file_modified_seconds(path.c_str(), written) && written < sweep.oldest && remove_file(path.c_str())) {
        ++sweep.removed;
    }
    return 0;
}

bool same_name(const std::string& a, const std::string& b) {
    // The sizes are compared first because the second test looks at the length of `a` alone: "ANN"
    // would otherwise match "ANNA".
    return a.size() == b.size() && compare_nocase_n(a.c_str(), b.c_str(), static_cast<int>(a.size())) == 0;
}

bool title_may_change(const Session& s) { return s.caller.information_present && s.settings.RESULT != 0; }

// The editor asks on the bottom row, over the board's text.
DraftAnswer ask_on_bottom_row(PromptContext& ctx, const Draft& draft) {
    char prompt[160];
    format_text(prompt, sizeof prompt, kFormatResumeDraft, draft_time_text(draft.written, DraftLayout::editor).c_str());
    for (;;) {
        const int k = ask_choice(ctx, prompt, "YN\r");
        if (k == 'Y' || k == '\r') return DraftAnswer::resume;
        if (k == 'N') return DraftAnswer::discard;
        // Escape is no answer: only a caller gone leaves the question open.
        if (ctx.decoder == nullptr || ctx.decoder->link_lost() || ctx.decoder->timed_out()) return DraftAnswer::none;
    }
}

// The DOS build says what it found on a screen of its own and asks below.
DraftAnswer ask_on_own_screen(PromptContext& ctx, const Draft& draft) {
    // The page mode and prompt row are borrowed for this question. The loop below leaves by break,
    // not return, so that every answer passes the lines that put them back and ask for the
    // editor's screen to be redrawn.
    const bool was_page_mode = ctx.page_mode;
    const int was_prompt_row = ctx.prompt_row;
    ctx.page_mode = true;
    page_clear(ctx);
    char line[kDraftTitleMax + 64];
    format_text(line, sizeof line, kFormatDosDraftNotice, draft_time_text(draft.written, DraftLayout::dos).c_str());
    page_line(ctx, line);
    if (!draft.title.empty()) {
        format_text(line, sizeof line, kFormatDosDraftTitle, draft.title.c_str());
        page_line(ctx, line);
    }
    ctx.prompt_row = ctx.page_row + 1;
    DraftAnswer answer = DraftAnswer::none;
    for (;;) {
        const int k = ask_choice(ctx, kTextDosResumeDraft, "YN\r");
        if (k == 'Y' || k == '\r' || k == 'N') {
            answer = k == 'N' ? DraftAnswer::discard : DraftAnswer::resume;
            break;
        }
        if (ctx.decoder == nullptr || ctx.decoder->link_lost() || ctx.decoder->timed_out()) break;
    }
    ctx.prompt_row = was_prompt_row;
    ctx.page_mode = was_page_mode;
    if (ctx.screen != nullptr) request_full_redraw(*ctx.screen);
    return answer;
}

} // namespace

uint64_t document_fingerprint(const Document& doc, std::string_view title) {
    Fingerprint f;
    f.add(title);
    // The zero byte marks where the title ends, so characters moved from the title to the text do
    // not feed the same bytes.
    f.add_byte(0);
    for (int i = 0; i < doc.line_count(); ++i) {
        const Line& line = doc.line(i);
        const int length = line_length(line);
        // The length goes in ahead of the text, low byte first (300 gives 44, then 1), so the same
        // characters broken into lines differently give another fingerprint.
        f.add_byte(static_cast<uint8_t>(length & 0xFF));
        f.add_byte(static_cast<uint8_t>(length >> 8));
        f.add_byte(static_cast<uint8_t>((line.hard_end ? 1 : 0) | (line.split_in_word ? 2 : 0)));
        f.add(std::string_view(line.text.data(), static_cast<size_t>(length)));
        f.add(std::string_view(line.colour.data(), static_cast<size_t>(length)));
    }
    return f.value();
}

Draft draft_of(const Document& doc, std::string_view title, const DraftOwner& owner, uint64_t board, int64_t written) {
    Draft d;
    d.user_number = owner.user_number;
    d.alias = owner.alias;
    d.real_name = owner.real_name;
    d.written = written;
    d.board = board;
    d.title = std::string(title.substr(0, kDraftTitleMax));
    d.lines.reserve(static_cast<size_t>(doc.line_count()));
    for (int i = 0; i < doc.line_count(); ++i) {
        const Line& line = doc.line(i);
        const auto length = static_cast<size_t>(line_length(line));
        DraftLine out;
        out.text.assign(line.text.data(), length);
        out.colours.assign(line.colour.data(), length);
        out.hard_end = line.hard_end != 0;
        // A hard end wins: a line that has both marks is kept as a plain paragraph end.
        out.split_in_word = !out.hard_end && line.split_in_word != 0;
        d.lines.push_back(std::move(out));
    }
    return d;
}

std::string draft_file_name(const std::string& user_dir, int32_t user_number) {
    char name[24];
    // User numbers 1, 0 and -5 all give "1.DFT", so callers can share a file name;
    // DraftKeeper::read tells them apart by number and names.
    format_text(name, sizeof name, "%ld.DFT", static_cast<long>(user_number < 2 ? 1 : user_number));
    return join_path(user_dir.c_str(), name);
}

int draft_sweep(const std::string& user_dir, int32_t days, int64_t now) {
    Sweep sweep{user_dir, now - int64_t{days} * kSecondsPerDay};
    if (!dir_exists(user_dir.c_str())) return 0;
    scan_dir(user_dir.c_str(), sweep_entry, &sweep);
    return sweep.removed;
}

int draft_resume(Document& doc, const Draft& draft, uint64_t board, int32_t max_lines) {
    WrappedText wrapping(doc);
    for (const DraftLine& line : draft.lines) {
        std::string colours = line.colours;
        // append takes one length for both text and colours, so colours that are too short are
        // filled with '0' and surplus ones cut.
        colours.resize(line.text.size(), '0');
        wrapping.append(line.text.data(), colours.data(), static_cast<int>(line.text.size()), line.hard_end ? 1 : 0,
                        line.split_in_word ? 1 : 0);
    }
    Document text = wrapping.finish();

    // Which of the board's lines stay in front of the draft's text.
    const bool replace = draft.board == board;
    const int last = doc.line_count() - 1;
    // Without a replacement the document must already hold at least one line, since its last line
    // is looked at here.
    const bool on_empty_line = !replace && doc.line(last).length == 0;
    const int kept = replace ? 0 : on_empty_line ? last : doc.line_count();
    const int room = max_lines - kept;
    // With no room the document stays untouched, and all of the wrapped draft counts as left out.
    if (room <= 0) return text.line_count();
    int dropped = 0;
    while (text.line_count() > room) {
        text.delete_line(text.line_count() - 1);
        ++dropped;
    }
    // A paragraph whose rest was left out ends where it was cut.
    if (dropped > 0) text.line(text.line_count() - 1).hard_end = 1;
    const int added = text.line_count();

    if (replace) doc.clear();
    // The draft's text goes in front of the empty line the caller would
    // start on, which then goes.
    const bool remove_empty = replace || on_empty_line;
    doc.insert_document(kept, std::move(text));
    // After a replacement this relies on clear leaving one empty line, which the insertion has
    // pushed behind the draft's text.
    if (remove_empty) doc.delete_line(kept + added);
    // The marks go because the lines they pointed to may have moved or gone.
    doc.block_start = -1;
    doc.block_end = -1;
    const int end = kept + added - 1;
    doc.set_cursor(end, line_length(doc.line(end)));
    return dropped;
}

std::string draft_time_text(int64_t written, DraftLayout layout) {
    const LocalTime t = local_time_at(written);
    char date[32];
    char clock[32];
    const bool dos = layout == DraftLayout::dos;
    if (dos) {
        format_text(date, sizeof date, kFormatDosDraftDate, t.month, t.day, t.year % 100);
    } else {
        format_text(date, sizeof date, kFormatDraftDate, t.year, t.month, t.day);
    }
    clock_text(t, dos, clock, static_cast<int>(sizeof clock));
    return std::string(date) + clock;
}

DraftAnswer draft_offer(PromptContext& ctx, const Draft& draft, DraftLayout layout) {
    return layout == DraftLayout::dos ? ask_on_own_screen(ctx, draft) : ask_on_bottom_row(ctx, draft);
}

void DraftKeeper::begin(std::string path, DraftOwner owner, uint64_t board, uint64_t start, uint32_t now_ms) {
    active_ = true;
    path_ = std::move(path);
    owner_ = std::move(owner);
    board_ = board;
    // Until a draft is read or written, the file counts as standing for the starting message, so
    // an unchanged message causes no write.
    start_ = start;
    on_disk_ = start;
    own_ = false;
    next_check_ = now_ms + kCheckMs;
}

DraftKeeper::Found DraftKeeper::read(Draft& out, int64_t now, int32_t days) {
    if (!active_ || !file_exists(path_.c_str())) return Found::none;
    std::string bytes;
    if (!read_file(path_, bytes, kDraftFileMax) || !draft_parse(bytes, out)) {
        remove_file(path_.c_str());
        return Found::damaged;
    }
    // Ownership is settled before age, so a draft of another caller is left in place here even
    // when it is old. All three of number, alias and real name have to match, the names in any
    // letter case.
    if (out.user_number != owner_.user_number || !same_name(out.alias, owner_.alias) ||
        !same_name(out.real_name, owner_.real_name)) {
        return Found::foreign;
    }
    // This has to come before the age test, because remove leaves the file alone while own_ is
    // false.
    own_ = true;
    // The age comes from the time stored inside the draft, while the sweep goes by the file's own
    // modification time.
    if (now - out.written > int64_t{days} * kSecondsPerDay) {
        remove();
        return Found::expired;
    }
    return Found::offered;
}

// Without this the resumed text would look like new typing, and the next sync would write it
// straight back to the file.
void DraftKeeper::taken(const Document& doc, std::string_view title) { on_disk_ = document_fingerprint(doc, title); }

void DraftKeeper::discard() { remove(); }

bool DraftKeeper::sync(const Document& doc, std::string_view title, int64_t now) {
    if (!active_) return true;
    const uint64_t now_standing = document_fingerprint(doc, title);
    // The comparison with the file comes first, so the usual case of no change costs no disk
    // access. A failed write leaves on_disk_ as it was, and the next sync tries again.
    if (now_standing == on_disk_) return true;
    if (now_standing == start_) {
        // Back to what the board gave: nothing is worth keeping.
        remove();
        return true;
    }
    if (!write(doc, title, now)) return false;
    on_disk_ = now_standing;
    return true;
}

void DraftKeeper::tick(uint32_t now_ms, const Document& doc, std::string_view title) {
    // The signed difference survives the millisecond counter wrapping: at 4294960000 the next
    // check is set to 17704, and the difference reads -25000, still to wait.
    if (!active_ || static_cast<int32_t>(now_ms - next_check_) < 0) return;
    // The next check is set before the attempt, so a disk that refuses the write is tried again
    // after kCheckMs and not at every pump.
    next_check_ = now_ms + kCheckMs;
    sync(doc, title, wall_clock_seconds());
}

void DraftKeeper::forget() { remove(); }

bool DraftKeeper::write(const Document& doc, std::string_view title, int64_t now) {
    const size_t cut = path_.find_last_of("/\\");
    const std::string dir = cut == std::string::npos ? std::string() : path_.substr(0, cut);
    if (!dir.empty() && !dir_exists(dir.c_str()) && make_dir(dir.c_str()) != 0) return false;
    // The board's fingerprint goes into the file so that draft_resume can tell, in a later run,
    // whether the draft replaces the board's text or follows it.
    const std::string bytes = draft_render(draft_of(doc, title, owner_, board_, now));
    // The caller's words are for the caller's eyes: the file is private
    // from its first byte, and replaces the old one only once complete.
    ReplacingFile out;
    if (!out.open(path_.c_str(), true) || !out.write(bytes.data(), bytes.size()) || !out.commit()) return false;
    own_ = true;
    ++writes_;
    bytes_written_ += bytes.size();
    return true;
}

void DraftKeeper::remove() {
    // Another caller's draft under the same number stays theirs.
    if (own_) remove_file(path_.c_str());
    own_ = false;
    // With the file given up, the starting message is again what needs no writing, and any other
    // text is written at the next sync.
    on_disk_ = start_;
}

void drafts_start(Session& s, DraftLayout layout, bool caller_identified) {
    if (s.settings.DRAFTS == 0) return;
    const int64_t now = wall_clock_seconds();
    const int32_t days = settings_draft_days(s.settings.DRAFTDAYS);
    // Old drafts are swept for every run with DRAFTS on, even when the caller is not identified
    // and gets no draft.
    draft_sweep(s.dirs.users, days, now);
    if (!caller_identified) return;

    DraftOwner owner{s.caller.user_number, s.caller.alias, s.caller.real_name};
    // Taken before a draft can change the document, and without the title, so a different title
    // alone does not stop the draft from replacing the same text. The starting fingerprint below
    // does include the title.
    const uint64_t board = document_fingerprint(s.document);
    s.drafts.begin(draft_file_name(s.dirs.users, owner.user_number), owner, board,
                   document_fingerprint(s.document, s.caller.title), s.clock.now_ms());
    Draft draft;
    switch (s.drafts.read(draft, now, days)) {
    case DraftKeeper::Found::damaged: set_status_message(s.prompts, kTextDraftDamaged); break;
    case DraftKeeper::Found::offered:
        switch (draft_offer(s.prompts, draft, layout)) {
        case DraftAnswer::resume: {
            const int dropped = draft_resume(s.document, draft, board, s.max_lines);
            // The title is settled before taken is called, since the fingerprint made there covers
            // it.
            if (title_may_change(s)) copy_text(s.caller.title, draft.title, static_cast<int>(sizeof s.caller.title));
            s.drafts.taken(s.document, s.caller.title);
            if (dropped > 0) {
                char message[kStatusMessageMax + 1];
                format_text(message, sizeof message, kFormatDraftCut, dropped);
                set_status_message(s.prompts, message);
            }
            break;
        }
        case DraftAnswer::discard: s.drafts.discard(); break;
        // The draft stays on disk unanswered. If the run then ends through the lost link or
        // time-out, the unchanged message still matches on_disk_, and the final sync leaves the
        // file alone.
        case DraftAnswer::none: break;
        }
        break;
    default: break;
    }
    // Hooked up after the offer, so no tick runs while the question is open. The session is
    // captured by reference and must live until drafts_finish clears the hook.
    s.decoder.set_pump_hook([&s] { s.drafts.tick(s.clock.now_ms(), s.document, s.caller.title); });
}

void drafts_finish(Session& s) {
    if (!s.drafts.active()) return;
    // Unhooked first, so that a later pump cannot write a draft again after it has been deleted
    // below.
    s.decoder.set_pump_hook(nullptr);
    const bool against_will =
        s.exit_state != 1 && (s.link.lost() || s.decoder.timed_out() || platform_stop_requested());
    if (against_will) {
        s.drafts.sync(s.document, s.caller.title, wall_clock_seconds());
    } else {
        s.drafts.forget();
    }
}
