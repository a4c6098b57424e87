/*
 * Puts a divider and tagline text at the end of a message being written, and lets the caller edit
 * personal taglines from a menu. A save enters through append_taglines_hook or append_taglines,
 * which settles both choices before writing a byte; tagline and divider text then goes through
 * write_tagline_line, which handles centring, optional-line marks and colour. The menu changes the
 * UserDefaults record in memory, and the file copy is written after the caller agrees. Rotation is
 * the exception: the save path stores it by itself, through a fresh copy of the record read from
 * the file. A skip chosen in the menu lives in TaglineState and is checked before a personal
 * tagline is picked.
 */
#include "aids/taglines.h"

#include <algorithm>
#include <cstring>

#include "config/string_numbers.h"
#include "config/strings.h"
#include "core/line_store.h"
#include "platform/file.h"
#include "term/colour.h"
#include "term/decoder.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kEsc = 27;
constexpr char kCtrlZ = 0x1A;
// The cap counts the text after "/C:" has replaced byte 2, but not the optional-line mark or the
// bytes that colour encoding adds.
constexpr int kWrittenLineMax = 327;

const char* text(PromptContext& ctx, int number) { return numbered_string(ctx.strings, number); }

std::string in_program_dir(const char* program_dir, const char* name) { return join_path(program_dir, name); }

// The line count alone decides whether a tagline is there; a tagline made of blank lines still
// counts as one.
bool defined(const UserDefaults& user, int index) { return user.tagline_lines[index] > 0; }

// The stored count is clamped because loops use it to index the taglines array, and a record could
// hold a negative or oversized number.
int line_count(const UserDefaults& user, int index) {
    return std::clamp(user.tagline_lines[index], 0, kTaglineMaxLines);
}

// Personal and board taglines each have their own switch in BBSDISABLE:
// the caller's flag bit 0 turns off every kind the setting does not exempt.
bool flag_disables(const TaglineContext& c, int32_t exempt_kind) {
    // With flag bit 0 set and BBSDISABLE 1, the personal tagline (exempt kind 1) stays and the
    // board's (kind 2) is off. BBSDISABLE 2 gives the reverse, and any other value turns both off.
    return (c.caller_flags & 1) != 0 && c.settings->BBSDISABLE != exempt_kind;
}

// Gives 0 for none or 1 to 3. The switches, the NOPERSON list and the caller flag are tested
// before the pick, so a message that may not carry a personal tagline does not advance the
// rotation.
int personal_choice(TaglineContext& c, bool anonymous, bool quiet) {
    const Settings& settings = *c.settings;
    if (anonymous || quiet || settings.TAG != 0 || c.state->skip_personal) return 0;
    if (destination_listed(c.program_dir.c_str(), settings.NOPERSON, c.destination)) return 0;
    if (flag_disables(c, 1)) return 0;
    bool rotated = false;
    int chosen = choose_personal_tagline(*c.user, *c.random, &rotated);
    // Rotation is kept at once, so the next message goes on from here even
    // when the caller declines this one below.  Only ROTATE goes into the
    // file: changes the caller made in the menus this run and chose not to
    // save must stay out of it.
    if (rotated) {
        UserDefaults stored{};
        user_defaults_read(stored, c.user_dir.c_str(), c.user_number);
        stored.ROTATE = c.user->ROTATE;
        if (!user_defaults_write(*c.profile, stored, c.user_dir.c_str(), c.user_number) && c.prompts != nullptr)
            show_and_wait(*c.prompts, kTextDefaultsNotSaved);
    }
    if (chosen != 0 && c.user->TAGPROMPT != 0) {
        if (c.prompts == nullptr || ask_yes_no(*c.prompts, text(*c.prompts, kStringTagPrompt), 1) == 0) chosen = 0;
    }
    return chosen;
}

std::string board_choice(TaglineContext& c) {
    const Settings& settings = *c.settings;
    // Anonymous and quiet saves are not tested here, so they can still carry a board tagline; a
    // message that existed before cannot.
    if (settings.BBSTAG != 0 || c.message_existed) return {};
    if (destination_listed(c.program_dir.c_str(), settings.NOTAG, c.destination)) return {};
    if (flag_disables(c, 2)) return {};
    std::vector<std::string> files = board_tagline_files(c.program_dir.c_str());
    // An empty list has to leave here, since the next line divides by its size. With three files
    // and a draw of 7, 7 % 3 picks the second name in sorted order.
    if (files.empty()) return {};
    return files[c.random->next() % files.size()];
}

// A blank line stands in when no divider is named or its file can't be opened. A divider file that
// opens but is empty adds nothing, not even that blank line. Level 0 keeps the optional-line mark
// off divider lines.
void write_divider(std::FILE* file, const TaglineContext& c) {
    const Settings& settings = *c.settings;
    if (settings.DIVIDER[0] != 0) {
        File divider = File::open_read(in_program_dir(c.program_dir.c_str(), settings.DIVIDER).c_str());
        if (divider) {
            char line[kTaglineFileLineMax + 1];
            while (read_text_line(divider.get(), line, static_cast<int>(sizeof line)) >= 0) {
                write_tagline_line(file, line, 0, settings);
            }
            return;
        }
    }
    std::fputs("\r\n", file);
}

void write_board_tagline(std::FILE* file, const TaglineContext& c, const std::string& name) {
    File tag = File::open_read(in_program_dir(c.program_dir.c_str(), name.c_str()).c_str());
    if (!tag) return;
    char line[kTaglineFileLineMax + 1];
    // The lines step down from '8' to '1' and stay there: in a ten-line file the eighth, ninth and
    // tenth lines are all marked '1'. The personal tagline uses '9', one above the first board
    // line.
    char level = '8';
    while (read_text_line(tag.get(), line, static_cast<int>(sizeof line)) >= 0 && line[0] != kCtrlZ) {
        write_tagline_line(file, line, level, *c.settings);
        if (level > '1') --level;
    }
}

// The text is zeroed along with the count because same_user_defaults compares the whole array, and
// leftover text would look like a change.
void erase_tagline(UserDefaults& user, int index) {
    user.tagline_lines[index] = 0;
    std::memset(user.taglines[index], 0, sizeof user.taglines[index]);
}

void show_taglines(PromptContext& ctx, const UserDefaults& user, const TaglineState& state) {
    page_clear(ctx);
    char line[kTaglineLineSize + 32];
    for (int n = 0; n < kTaglineCount; ++n) {
        format_text(line, static_cast<int>(sizeof line), kFormatTaglineNumber, n + 1);
        page_line(ctx, line);
        if (!defined(user, n)) page_line(ctx, text(ctx, kStringNoneEntered));
        for (int i = 0; i < line_count(user, n); ++i) page_line(ctx, user.taglines[n][i]);
    }
    page_line(ctx, "");
    // A TAGMODE outside 0 to 5 is shown as mode 0, which keeps the string number within the method
    // names. The skip hides the stored mode without changing it.
    const int mode = user.TAGMODE >= 0 && user.TAGMODE <= 5 ? user.TAGMODE : 0;
    const int method = state.skip_personal ? kStringTagSkipOnce : kStringTagMethodFirst + mode;
    format_text(line, static_cast<int>(sizeof line), kFormatTagMethod, text(ctx, method));
    page_line(ctx, line);
}

void choose_method(PromptContext& ctx, UserDefaults& user, TaglineState& state) {
    page_clear(ctx);
    // Choice 1 is TAGMODE 0, choices 2 to 6 TAGMODE 1 to 5, 7 the skip.
    int current = state.skip_personal ? 7 : (user.TAGMODE >= 0 && user.TAGMODE <= 5 ? user.TAGMODE + 1 : 0);
    char line[256];
    for (int n = 1; n <= 7; ++n) {
        format_text(line, static_cast<int>(sizeof line), CC "1%d" CC "0) %s%s", n,
                    text(ctx, kStringTagMethodFirst + n - 1), n == current ? text(ctx, kStringSelected) : "");
        page_line(ctx, line);
    }
    int k = ask_choice(ctx, kTextWhich, "1234567Q");
    // Key '5' stores TAGMODE 4, rotation. Choosing a stored mode also lifts the skip, which would
    // otherwise go on suppressing the tagline.
    if (k >= '1' && k <= '6') {
        user.TAGMODE = k - '1';
        state.skip_personal = false;
    } else if (k == '7') {
        // TAGMODE is left alone, so the stored method applies again in the next run.
        state.skip_personal = true;
    }
}

// Lines are gathered in a local array and reach the record after a number is chosen, so giving up,
// entering nothing, losing the link or answering Q leaves the old taglines as they were.
void make_tagline(PromptContext& ctx, UserDefaults& user) {
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringEnterTagline));
    const int width = ctx.screen != nullptr ? ctx.screen->width : 80;
    // An 80-column screen gives 74 and anything from 166 columns up gives 160; the ask_line call
    // lowers this further if kTaglineLineSize is smaller.
    const int size = std::min(width, 166) - 6;
    char lines[kTaglineMaxLines][kTaglineLineSize] = {};
    int stored = 0;
    bool abandoned = false;
    // Both ways out of the loop are breaks, not returns, so the mode is switched off again below
    // before the next prompt.
    if (ctx.decoder != nullptr) ctx.decoder->set_end_mark_mode(true);
    for (int i = 1; i <= kTaglineMaxLines; ++i) {
        char prompt[32];
        format_text(prompt, static_cast<int>(sizeof prompt), CC "1%d> " CC "0", i);
        char buffer[kTaglineLineSize] = {};
        int r = ask_line(ctx, prompt, buffer, std::min(size, kTaglineLineSize), true);
        if (r == -1) {
            abandoned = true;
            break;
        }
        // A result of -2 ends the entry. Text typed on that line is kept as the last line, while
        // an empty one is dropped; an empty line that ends any other way is stored as a blank
        // line.
        if (r == -2 && buffer[0] == 0) break;
        copy_text(lines[stored], buffer, kTaglineLineSize);
        ++stored;
        page_line(ctx, buffer);
        if (r == -2) break;
    }
    if (ctx.decoder != nullptr) ctx.decoder->set_end_mark_mode(false);
    if (abandoned || stored == 0 || !prompts_alive(ctx)) return;
    int k = ask_choice(ctx, text(ctx, kStringSaveUnder), "123Q");
    if (k < '1' || k > '3') return;
    const int index = k - '1';
    // Erasing first matters when the new tagline is shorter: one line saved over three would
    // otherwise leave two old lines in the record.
    erase_tagline(user, index);
    for (int i = 0; i < stored; ++i) copy_text(user.taglines[index][i], lines[i], kTaglineLineSize);
    user.tagline_lines[index] = stored;
}

} // namespace

// Arrays are compared in full, including bytes after a terminator. The menu relies on this result
// to decide whether to ask about saving, so a field left out here could change without the
// question being put.
bool same_user_defaults(const UserDefaults& a, const UserDefaults& b) {
    return a.HEADER == b.HEADER && a.HEIGHT == b.HEIGHT && a.INSERT == b.INSERT && a.KEYSPEED == b.KEYSPEED &&
           std::memcmp(a.KEYFILE, b.KEYFILE, sizeof a.KEYFILE) == 0 && a.REPLY == b.REPLY &&
           a.TAGPROMPT == b.TAGPROMPT && a.TAGMODE == b.TAGMODE && a.ROTATE == b.ROTATE &&
           std::memcmp(a.tagline_lines, b.tagline_lines, sizeof a.tagline_lines) == 0 &&
           std::memcmp(a.taglines, b.taglines, sizeof a.taglines) == 0;
}

// A missing decoder counts as a lost link, so loops that test this end at once instead of waiting
// for keys that can't arrive.
bool prompts_alive(PromptContext& ctx) {
    return ctx.decoder != nullptr && !ctx.decoder->link_lost() && !ctx.decoder->timed_out();
}

int destination_listed(const char* program_dir, const char* name, const char* destination) {
    if (name == nullptr || name[0] == 0) return 0;
    File list = File::open_read(in_program_dir(program_dir, name).c_str());
    if (!list) return 0;
    // A null destination becomes an empty one, which an empty list line still matches.
    const std::string_view where = destination != nullptr ? destination : "";
    char line[kTagListLineMax + 1];
    while (read_text_line(list.get(), line, static_cast<int>(sizeof line)) >= 0) {
        // A NUL inside the line ends the fragment, as it would in the board's own lists.
        if (where.find(std::string_view(line, std::strlen(line))) != std::string_view::npos) return 1;
    }
    return 0;
}

int pick_tagline(int mode, const std::array<bool, kTaglineCount>& there, int next, RandomSource& random) {
    // Holds the indexes that are there, packed together, so a random draw can't land on a gap.
    // With taglines 1 and 3 there it is {0, 2}, and a draw of 5 gives 5 % 2 = 1, which is index 2.
    int indexes[kTaglineCount];
    int count = 0;
    for (int i = 0; i < kTaglineCount; ++i) {
        if (there[static_cast<size_t>(i)]) indexes[count++] = i;
    }
    if (count == 0) return -1;
    // A fixed mode whose tagline is missing gives none; it does not fall back to another one.
    if (mode >= 1 && mode <= kTaglineCount) return there[static_cast<size_t>(mode - 1)] ? mode - 1 : -1;
    if (mode == kTagModeRandom) return indexes[random.next() % static_cast<uint32_t>(count)];
    if (mode != kTagModeRotate) return -1;
    // With `next` 2 and just index 1 there, the steps try 2, 0 and 1. `next` must not be negative,
    // because the remainder would then be a negative index.
    for (int step = 0; step < kTaglineCount; ++step) {
        const int index = (next + step) % kTaglineCount;
        if (there[static_cast<size_t>(index)]) return index;
    }
    return -1;
}

// Indexes from pick_tagline run from 0 with -1 for none, and are shifted by one here so that 0 can
// mean none. A ROTATE of -1 becomes (-1 + 3) % 3 = 2 and starts at the third tagline.
int choose_personal_tagline(UserDefaults& user, RandomSource& random, bool* rotated) {
    if (rotated != nullptr) *rotated = false;
    std::array<bool, kTaglineCount> there{};
    for (int i = 0; i < kTaglineCount; ++i) there[static_cast<size_t>(i)] = defined(user, i);
    // A hand-edited ROTATE outside 0..2 is brought into range rather than
    // trusted as an index.
    const int index = pick_tagline(user.TAGMODE, there, ((user.ROTATE % 3) + 3) % 3, random);
    if (index < 0) return 0;
    if (user.TAGMODE == kTagModeRotate) {
        // Counts on from the tagline taken, not from the old ROTATE, so gaps are passed over:
        // ROTATE 0 with index 1 the first one there becomes 2. After index 2 it wraps to 0.
        user.ROTATE = (index + 1) % kTaglineCount;
        if (rotated != nullptr) *rotated = true;
    }
    return index + 1;
}

std::vector<std::string> board_tagline_files(const char* program_dir) {
    std::vector<std::string> names;
    const std::string pattern = in_program_dir(program_dir, "BBS*.TAG");
    list_files(
        pattern.c_str(),
        [](const char* name, bool is_directory, void* context) {
            // The callback captures nothing, so the vector reaches it through the context pointer
            // and has to be cast back to its exact type.
            if (!is_directory) static_cast<std::vector<std::string>*>(context)->emplace_back(name);
            return 0;
        },
        &names);
    // The directory's own order differs between file systems; a sorted list
    // makes the pick depend on the random number alone.
    std::sort(names.begin(), names.end());
    return names;
}

void write_tagline_line(std::FILE* file, const char* line, char level, const Settings& settings) {
    std::string out;
    if (line[0] == 0x02) {
        out = "/C:";
        out += line + 1;
    } else {
        out = line;
    }
    // Cutting comes after the "/C:" replacement, which adds two characters: a 326-byte line
    // starting with byte 2 grows to 328 and loses its last byte.
    if (out.size() > static_cast<size_t>(kWrittenLineMax)) out.resize(kWrittenLineMax);
    // The mark goes straight to the file ahead of the text, so neither the cap nor the colour
    // conversion touches it.
    if (level != 0 && settings.OPTLINES != 0) {
        std::fputc(4, file);
        std::fputc(level, file);
    }
    if (settings.COLORFMT != 0) {
        // A line holds 160 characters; a longer tagline line goes through in
        // pieces so that nothing of it is lost on the way.
        std::string encoded;
        std::string buffer(static_cast<size_t>(kEncodedLineMax), '\0');
        std::string rest = out;
        // Kept outside the loop so that the decoder's state carries over from one piece to the
        // next.
        uint8_t state = kCtrlAStart;
        while (!rest.empty()) {
            Line piece = new_line();
            int used = decode_colour_line(rest, piece, true, settings.COLORS, state);
            // A decoder that consumes nothing would leave `rest` unchanged and the loop would not
            // end.
            if (used <= 0) break;
            int n = encode_colour_line(piece, buffer.data(), kEncodedLineMax, true);
            encoded.append(buffer.data(), static_cast<size_t>(n));
            rest.erase(0, std::min(static_cast<size_t>(used), rest.size()));
            // Each piece starts in colour "0": the next one is told the
            // colour the last one ended in.
            if (!rest.empty() && piece.length > 0) {
                // Byte 3 and the colour go in front of the remaining text, to be decoded with the
                // next piece. The length test above keeps the index of the last character from
                // going below zero.
                rest.insert(0, {'\x03', piece.colour[static_cast<size_t>(piece.length - 1)]});
            }
        }
        std::fwrite(encoded.data(), 1, encoded.size(), file);
    } else {
        std::fwrite(out.data(), 1, out.size(), file);
    }
    // CR is written explicitly, so the stream is expected to be binary; a Windows text stream
    // would add a second CR.
    std::fputs("\r\n", file);
}

int append_taglines(std::FILE* file, TaglineContext& c, bool anonymous, bool quiet) {
    if (file == nullptr || c.settings == nullptr || c.user == nullptr || c.state == nullptr || c.random == nullptr) {
        return 0;
    }
    // The personal choice comes first, so with TAGMODE 5 it takes the first random number and the
    // board's file the next. It may also ask the caller and store the rotation, all before the
    // message file is touched.
    const int personal = personal_choice(c, anonymous, quiet);
    const std::string board = board_choice(c);
    if (personal == 0 && board.empty()) return 0;
    write_divider(file, c);
    if (personal != 0) {
        const int index = personal - 1;
        for (int i = 0; i < line_count(*c.user, index); ++i) {
            write_tagline_line(file, c.user->taglines[index][i], '9', *c.settings);
        }
    }
    if (!board.empty()) write_board_tagline(file, c, board);
    return 1;
}

int append_taglines_hook(std::FILE* file, bool anonymous, bool quiet, void* context) {
    // The cast is unchecked: a non-null context must point to a TaglineContext.
    if (context == nullptr) return 0;
    return append_taglines(file, *static_cast<TaglineContext*>(context), anonymous, quiet);
}

void tagline_menu(PromptContext& ctx, UserDefaults& user, TaglineState& state, const Profile& profile,
                  const char* user_dir, int32_t user_number) {
    // The menu edits `user` in place, and this copy serves to detect changes. Declining the save
    // does not restore it, so the edits stay in force in memory while the file keeps the old
    // record.
    const UserDefaults entry = user;
    const bool was_page_mode = ctx.page_mode;
    ctx.page_mode = true;
    for (bool going = true; going && prompts_alive(ctx);) {
        show_taglines(ctx, user, state);
        switch (ask_choice(ctx, text(ctx, kStringTagMenu), "MECQ")) {
        case 'C': choose_method(ctx, user, state); break;
        case 'E': {
            int k = ask_choice(ctx, text(ctx, kStringTagErase), "123A");
            // The other answers, A among them, erase nothing.
            if (k >= '1' && k <= '3') erase_tagline(user, k - '1');
            break;
        }
        case 'M': make_tagline(ctx, user); break;
        case 'Q':
        case kEsc:
        default: going = false; break;
        }
    }
    // The order of the tests matters: the question is put when something changed and the caller is
    // still there, the write follows a yes, and the message appears if that write fails. The skip
    // choice is not part of the record, so on its own it raises no question.
    if (!same_user_defaults(user, entry) && prompts_alive(ctx) &&
        ask_yes_no(ctx, text(ctx, kStringSaveChanges), 1) != 0 &&
        !user_defaults_write(profile, user, user_dir, user_number)) {
        show_and_wait(ctx, kTextDefaultsNotSaved);
    }
    ctx.page_mode = was_page_mode;
    if (ctx.screen != nullptr) {
        // The menu has drawn over the caller's screen, so it is blanked and a full redraw
        // requested.
        screen_fill(*ctx.screen, 0x07);
        request_full_redraw(*ctx.screen);
    }
}
