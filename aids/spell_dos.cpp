#include "aids/spell_dos.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <vector>

#include "aids/spell.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "dos/dictionary.h"
#include "link/cp437.h"
#include "term/colour.h"
#include "term/decoder.h"
#include "term/prompts.h"
#include "term/screen.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr uint8_t kNormalAttr = 0x07;
constexpr int kLineNumberColumn = 6;
constexpr int kCounterRow = 2;
constexpr int kWordRow = 3;
// The questions about a word come right under the line it stands in.
constexpr int kChoiceRow = kWordRow + 3;
constexpr int kSuggestionRow = 7;
constexpr int kEntriesPerColumn = 15;
constexpr int kColumnSpacing = 40;
constexpr int kAnswerMax = 35;
constexpr int kSpellingMax = 35; // characters of an edited spelling, or the whole word
constexpr const char kTitle[] = "Scrivlet Version 2.5A Spell Checker";

const char* text(PromptContext& ctx, int number) { return numbered_string(ctx.strings, number); }

void put_row(Screen& screen, int row, int col, const char* line) {
    if (row < 0 || row >= screen.height) return;
    screen_clear_rows(screen, row, row, kNormalAttr);
    char colour = '0';
    screen_put_coloured(screen, col, row, line, screen.width - col, &colour);
}

// The row the prompts ask on while the check owns the screen; the editor's
// questions go back to the bottom row afterwards.
class PromptRow {
public:
    PromptRow(PromptContext& ctx, int row) : ctx_(ctx), saved_(ctx.prompt_row) { ctx.prompt_row = row; }
    ~PromptRow() { ctx_.prompt_row = saved_; }
    PromptRow(const PromptRow&) = delete;
    PromptRow& operator=(const PromptRow&) = delete;

private:
    PromptContext& ctx_;
    int saved_;
};

std::string line_text(const Line& line) { return std::string(line.text.data(), static_cast<size_t>(line_length(line))); }

// The line with its colour codes, as the caller wrote it.
std::string coloured(const Line& line) {
    char buffer[kEncodedLineMax + 1];
    const int n = encode_colour_line(line, buffer, kEncodedLineMax, false);
    return std::string(buffer, static_cast<size_t>(n));
}

int last_line_with_text(const Document& doc) {
    int last = doc.line_count() - 1;
    while (last > 0 && line_length(doc.line(last)) == 0) --last;
    return last;
}

// The walk's place: a line and the column the next word is looked for from.
struct Place {
    int line = 0;
    int column = 0;
};

// The DOS build's words: the packed dictionary, the caller's list of added
// words and the words ignored in this run.
class DosSpellWords final : public SpellWords {
public:
    explicit DosSpellWords(std::string added_list) : added_list_(std::move(added_list)) {}
    bool open(const SpellContext& ctx) override {
        return dictionary_.open(ctx.dict_dir + "HASH", ctx.dict_dir + "SCRIVLET.DIC", failed_);
    }
    bool known(std::string_view word) override {
        return dictionary_.word_known(word) || list_has(word, added_list_) || list_has(word, ignore_list_);
    }
    std::vector<std::string> suggestions(std::string_view word) override { return dictionary_.suggestions(word); }
    bool add(const SpellContext&, std::string_view word) override { return list_add(word, added_list_); }
    // I: the word passes for the rest of the run.
    bool ignore(std::string_view word) { return list_add(word, ignore_list_); }
    void set_ignore_list(const std::string& dict_dir) { ignore_list_ = dict_dir + "IGNORE"; }
    // The file that could not be opened.
    const std::string& failed() const { return failed_; }

private:
    DosDictionary dictionary_;
    std::string added_list_;
    std::string ignore_list_;
    std::string failed_;
};

struct Check {
    PromptContext& ctx;
    DosSpellWords& words;

    void draw_frame() {
        page_clear(ctx);
        Screen& screen = *ctx.screen;
        put_row(screen, 0, 0, kTitle);
        put_row(screen, 1, 0, text(ctx, kStringSpellChoices));
        put_row(screen, kCounterRow, 0, text(ctx, kStringSpellLine));
    }

    void show_line_number(int line) {
        Screen& screen = *ctx.screen;
        char number[32];
        format_text(number, sizeof number, CC "2%d" CC "0", line + 1);
        put_row(screen, kCounterRow, 0, text(ctx, kStringSpellLine));
        char colour = '0';
        screen_put_coloured(screen, kLineNumberColumn, kCounterRow, number, -1, &colour);
        screen_update(screen);
    }

    void show_word(const std::string& word, const Line& line) {
        Screen& screen = *ctx.screen;
        screen_clear_rows(screen, kWordRow, screen.height - 1, kNormalAttr);
        put_row(screen, kWordRow, 0, (CC "4Word :" CC "0 " + word).c_str());
        put_row(screen, kWordRow + 1, 0, CC "5In Context:");
        put_row(screen, kWordRow + 2, 0, coloured(line).c_str());
    }

    // A key waiting before a line: a blank or Q stops the walk.
    bool stop_requested() {
        if (ctx.decoder->input_pump(0) < 0) return true;
        if (ctx.decoder->queued() == 0) return false;
        const int b = ctx.decoder->read_raw_byte();
        return b < 0 || b == ' ' || b == 'q' || b == 'Q';
    }

    // The replacement the caller picks or types; empty when the word stays.
    // `typed` tells whether the caller typed it (the walk then checks it).
    enum class Pick { leave_and_go_on, ask_again, replace };
    Pick suggest(const std::string& word, std::string& replacement, bool& typed) {
        Screen& screen = *ctx.screen;
        put_row(screen, kSuggestionRow, 0, (std::string(text(ctx, kStringSuggestions)) + " " +
                                            text(ctx, kStringWorking)).c_str());
        screen_update(screen);
        const std::vector<std::string> found = words.suggestions(word);
        put_row(screen, kSuggestionRow, 0, text(ctx, kStringSuggestions));
        // Two columns of up to 15 fill the screen between the word and the
        // prompts; later entries can still be chosen by number.
        const int per_column = std::clamp(screen.height - kSuggestionRow - 3, 1, kEntriesPerColumn);
        if (found.empty()) put_row(screen, kSuggestionRow + 1, 0, CC "2None" CC "0");
        for (size_t i = 0; i < found.size(); ++i) {
            const int column = static_cast<int>(i) / per_column;
            if (column * kColumnSpacing >= screen.width) break;
            char entry[64];
            format_text(entry, sizeof entry, "%2d. %s", static_cast<int>(i) + 1, found[i].c_str());
            screen_put_text(screen, column * kColumnSpacing, kSuggestionRow + 1 + static_cast<int>(i) % per_column,
                            entry, kNormalAttr);
        }
        put_row(screen, screen.height - 2, 0,
                (std::string(text(ctx, kStringChooseHelp)) + " " + text(ctx, kStringOwnSpelling)).c_str());
        char answer[kAnswerMax + 1] = "";
        const std::string prompt = std::string(text(ctx, kStringWhichSpelling)) + " " CC "1";
        int answered = 0;
        {
            // The spelling is typed below the list and its help.
            const PromptRow below_list(ctx, screen.height - 1);
            answered = ask_line(ctx, prompt.c_str(), answer, static_cast<int>(sizeof answer), false);
        }
        if (answered < 0) return Pick::leave_and_go_on;
        const int value = parse_int(answer);
        if (value < 0 || value > static_cast<int>(found.size())) return Pick::ask_again;
        typed = value == 0;
        replacement = typed ? std::string(answer) : found[static_cast<size_t>(value - 1)];
        if (replacement.empty()) return Pick::ask_again;
        screen_clear_rows(screen, kSuggestionRow, screen.height - 1, kNormalAttr);
        put_row(screen, kSuggestionRow, 0, (std::string(text(ctx, kStringNewSpelling)) + replacement).c_str());
        const PromptRow under_spelling(ctx, kSuggestionRow + 1);
        if (ask_yes_no(ctx, text(ctx, kStringSpellCorrect), 1) != 0) return Pick::replace;
        return typed ? Pick::ask_again : Pick::leave_and_go_on;
    }
};

} // namespace

std::string dos_added_list(const std::string& dict_dir, bool personal, int32_t user_number) {
    return dict_dir + (personal ? "U" + std::to_string(user_number) : std::string("TEMP"));
}

bool dos_spell_separator(unsigned char c) {
    static constexpr char kPunctuation[] = "-~!@#$%^&*()_+|\\={}[]:;<>?,./0123456789`\"";
    if (c == 0) return true;
    if ((c >= 1 && c <= 9) || c == 11 || c == 12 || (c >= 14 && c <= 26)) return true;
    return c == ' ' || std::strchr(kPunctuation, static_cast<char>(c)) != nullptr;
}

bool dos_next_word(const Line& line, int p, int& column, int& length) {
    const int end = line_length(line);
    auto at = [&](int i) { return static_cast<unsigned char>(line.text[static_cast<size_t>(i)]); };
    for (int i = std::max(p, 0); i < end;) {
        while (i < end && dos_spell_separator(at(i))) ++i;
        const int start = i;
        while (i < end && !dos_spell_separator(at(i))) ++i;
        // Words of one character are passed over.
        if (i - start >= 2) {
            column = start;
            length = i - start;
            return true;
        }
    }
    return false;
}

void dos_spell_check(const SpellContext& spell, const std::string& added_list) {
    if (spell.prompts == nullptr || spell.prompts->screen == nullptr || spell.prompts->decoder == nullptr ||
        spell.doc == nullptr) {
        return;
    }
    PromptContext& ctx = *spell.prompts;
    DosSpellWords words(added_list);
    words.set_ignore_list(spell.dict_dir);
    Check check{ctx, words};
    Document& doc = *spell.doc;
    if (!words.open(spell)) {
        // An installation fault costs the caller nothing: the check is
        // over, and editing goes on.
        page_clear(ctx);
        page_line(ctx, (std::string(text(ctx, kStringCouldNotOpen)) + " " + cp437_from_path(words.failed()) + ".").c_str());
        page_line(ctx, text(ctx, kStringNotifySysop));
        page_end(ctx, true);
        return;
    }
    const int start_line = doc.cursor_line;
    const int start_column = doc.cursor_column;
    const PromptRow under_context(ctx, kChoiceRow);
    check.draw_frame();
    Place place;
    int shown_line = -1;
    for (;;) {
        if (place.line > last_line_with_text(doc)) break;
        if (place.line != shown_line) {
            if (check.stop_requested()) {
                doc.set_cursor(start_line, start_column);
                return;
            }
            check.show_line_number(place.line);
            shown_line = place.line;
            doc.set_cursor(place.line, 0);
        }
        int column = 0;
        int length = 0;
        if (!dos_next_word(doc.line(place.line), place.column, column, length)) {
            ++place.line;
            place.column = 0;
            continue;
        }
        const std::string word = line_text(doc.line(place.line)).substr(static_cast<size_t>(column),
                                                                         static_cast<size_t>(length));
        if (words.known(word)) {
            place.column = column + length;
            continue;
        }
        doc.set_cursor(place.line, column);
        check.show_word(word, doc.line(place.line));
        const int k = ask_choice(ctx, CC "2Choice [S]> " CC "1", "\rAEIQS");
        std::string replacement;
        bool typed = false;
        switch (k) {
        case 'A':
            if (bool gone = false; !add_or_tell(words, spell, word, &gone)) {
                if (gone) return;
                continue;
            }
            place.column = column + length;
            continue;
        case 'I':
            if (ask_yes_no(ctx, text(ctx, kStringSpellIgnore), 1) != 0 && !words.ignore(word)) {
                if (show_and_wait(ctx, kTextWordNotAdded) == -1) return;
                continue;
            }
            place.column = column + length;
            continue;
        case 'E':
            // Nothing typed, or the word as it stands: the same word again
            // (the line is left as it was, never re-spliced).
            if (ask_new_spelling(ctx, CC "2Edit spelling: " CC "1", word, kSpellingMax, replacement) <= 0 ||
                replacement == word) {
                continue;
            }
            typed = true;
            break;
        case '\r':
        case 'S': {
            const Check::Pick pick = check.suggest(word, replacement, typed);
            if (pick == Check::Pick::ask_again) continue;
            if (pick == Check::Pick::leave_and_go_on) {
                place.column = column + length;
                continue;
            }
            break;
        }
        default: // Q, Escape, the link gone: the cursor stays at the word
            return;
        }
        // A replacement that does not fit its line changes nothing: a beep,
        // and the same word is asked about again.
        if (!replace_or_beep(spell, place.line, column, length, replacement)) continue;
        // replace_word leaves the cursor after the new text, which a re-wrap
        // may have moved to the next line.
        const int new_length = static_cast<int>(replacement.size());
        if (typed) {
            place.line = doc.cursor_line;
            place.column = std::max(doc.cursor_column - new_length, 0);
        } else {
            place.line = doc.cursor_line;
            place.column = doc.cursor_column;
        }
        if (place.line != shown_line) shown_line = -1;
        check.draw_frame();
        check.show_line_number(place.line);
        shown_line = place.line;
    }
}
