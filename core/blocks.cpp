/*
 * Carries out the editor's operations on whole marked lines, on search matches and on files going
 * in or out of the document. The block operations share the two line marks held in the document:
 * deleting, moving, copying and saving refuse to start unless the marks form a valid range. Moving
 * and copying take a private copy of the marked lines first, then insert it through one common
 * helper, which marks the new place. Searching and replacing both rest on one forward scan that
 * reports a position, and replacing feeds the cursor back in as the next start. File contents pass
 * through caller-supplied loader and encoder callbacks, so no message format is handled here.
 */
#include "core/blocks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

int last_line(const Document& doc) { return doc.line_count() - 1; }

// The character at (line, column) in its paragraph's text: on the line, or
// past its end the first of the next line when a cut inside a word joins
// them; 0 when none follows directly.
unsigned char character_at(const Document& doc, int line, int column) {
    const Line& here = doc.line(line);
    if (column < line_length(here)) return static_cast<unsigned char>(here.text[static_cast<size_t>(column)]);
    // A hard end or the end of the document means no following text, so nothing can join across
    // it.
    if (here.hard_end != 0 || line >= last_line(doc)) return 0;
    // A soft end outside a word stands for the space between two words, so that space is what
    // follows, not the next line's first character.
    if (here.split_in_word == 0) return ' ';
    const Line& next = doc.line(line + 1);
    return line_length(next) > 0 ? static_cast<unsigned char>(next.text[0]) : 0;
}

// The marked lines, copied whole; the last one ends its paragraph so that the
// copy never runs on into the line that will follow it.
std::vector<Line> copy_block_lines(const Document& doc) {
    // The block must already be known valid: an empty range would leave back() below with no
    // element to refer to.
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(doc.block_end - doc.block_start + 1));
    for (int i = doc.block_start; i <= doc.block_end; ++i) lines.push_back(doc.line(i));
    lines.back().hard_end = 1;
    lines.back().split_in_word = 0;
    return lines;
}

// Puts the lines before line `at`, marks them as the block and sets the
// cursor on the first.
void place_block(Document& doc, int at, const std::vector<Line>& lines) {
    // Lines placed at 4 with a count of 3 become block 4..6, with the cursor on 4.
    const int count = static_cast<int>(lines.size());
    end_paragraph_before(doc, at);
    doc.set_cursor(at, 0);
    doc.insert_lines_at_cursor(lines.data(), count);
    doc.block_start = at;
    doc.block_end = at + count - 1;
    doc.set_cursor(at, 0);
}

void remove_lines(Document& doc, int first, int last) {
    end_paragraph_before(doc, first);
    // From the end: fewer lines move on each removal.
    for (int i = last; i >= first; --i) doc.delete_line(i);
}

bool same_folded(const char* text, std::string_view wanted) {
    // Reads wanted.size() bytes of text without checking its length, so the caller must make sure
    // that many remain on the line.
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (upper_ascii(text[i]) != upper_ascii(wanted[i])) return false;
    }
    return true;
}

} // namespace

bool block_valid(const Document& doc) {
    // Unset marks are negative. The last test matters because a mark may still point past the end
    // once the document has become shorter.
    return doc.block_start >= 0 && doc.block_end >= 0 && doc.block_start <= doc.block_end &&
           doc.block_end < doc.line_count();
}

void mark_block_start(Document& doc) {
    doc.clamp_cursor();
    doc.block_start = doc.cursor_line;
    // An unset end is negative and so below any cursor line; this one comparison covers both the
    // unset end and an end above the new start.
    if (doc.block_end < doc.cursor_line) doc.block_end = doc.cursor_line;
}

void mark_block_end(Document& doc) {
    doc.clamp_cursor();
    doc.block_end = doc.cursor_line;
    // Here the unset mark needs its own test, since a negative start is never greater than the
    // cursor line.
    if (doc.block_start < 0 || doc.block_start > doc.cursor_line) doc.block_start = doc.cursor_line;
}

EditStatus delete_block(Document& doc) {
    if (!block_valid(doc)) return EditStatus::no_block;
    doc.clamp_cursor();
    // The bounds are kept in locals because the marks are cleared before the lines go.
    const int first = doc.block_start;
    const int last = doc.block_end;
    int cursor = doc.cursor_line;
    if (cursor > last) {
        cursor -= last - first + 1;
    } else if (cursor >= first) {
        cursor = first;
    }
    doc.block_start = -1;
    doc.block_end = -1;
    remove_lines(doc, first, last);
    doc.set_cursor(cursor, doc.cursor_column);
    return EditStatus::done;
}

EditStatus move_block(Document& doc) {
    if (!block_valid(doc)) return EditStatus::no_block;
    doc.clamp_cursor();
    const int first = doc.block_start;
    const int last = doc.block_end;
    int cursor = doc.cursor_line;
    if (cursor >= first && cursor <= last) return EditStatus::cursor_in_block;
    // The copy has to be taken while the originals still exist, as remove_lines deletes them next.
    const std::vector<Line> lines = copy_block_lines(doc);
    doc.block_start = -1;
    doc.block_end = -1;
    remove_lines(doc, first, last);
    // The target shifts when the block lay above it: block 2..4 with the cursor on 7 gives 4, so
    // the lines land at 4..6, just before the line the cursor was on. A cursor above the block
    // needs no change.
    if (cursor > last) cursor -= last - first + 1;
    place_block(doc, cursor, lines);
    return EditStatus::done;
}

EditStatus copy_block(Document& doc, int max_lines) {
    if (!block_valid(doc)) return EditStatus::no_block;
    doc.clamp_cursor();
    const int cursor = doc.cursor_line;
    if (cursor >= doc.block_start && cursor <= doc.block_end) return EditStatus::cursor_in_block;
    // Checked before anything is touched, so a refusal leaves document and marks as they were.
    // With 98 lines, a block of 3 and a maximum of 100, the total of 101 is refused. The sum is
    // made in long long so that it can't overflow.
    const long long total = static_cast<long long>(doc.line_count()) + (doc.block_end - doc.block_start + 1);
    if (total > max_lines) return EditStatus::no_lines;
    const std::vector<Line> lines = copy_block_lines(doc);
    doc.block_start = -1;
    doc.block_end = -1;
    place_block(doc, cursor, lines);
    return EditStatus::done;
}

int block_status_text(const Document& doc, char* buffer, int size) {
    if (doc.block_start < 0 || doc.block_end < 0) {
        return format_text(buffer, size, "%s", kTextNoBlockNotice);
    }
    return format_text(buffer, size, kFormatBlockStatus,
                       doc.block_start + 1, doc.block_end + 1, doc.block_end - doc.block_start + 1);
}

void SearchState::set(std::string_view value) { copy_text(text.data(), value, static_cast<int>(text.size())); }

bool find_forward(const Document& doc, std::string_view text, int line, int column, int& found_line,
                  int& found_column) {
    // No match can span two lines, so a text longer than the longest line is turned away at once.
    // The two results are written only on success.
    if (text.empty() || text.size() > static_cast<size_t>(kMaxLineLength)) return false;
    const int wanted = static_cast<int>(text.size());
    for (int i = std::max(line, 0); i < doc.line_count(); ++i) {
        const Line& here = doc.line(i);
        const int start = i == line ? std::max(column, 0) : 0;
        // The bound keeps same_folded inside the line. A start column at or past the line's end
        // skips the loop, and the scan moves on to the next line.
        for (int c = start; c + wanted <= line_length(here); ++c) {
            if (same_folded(here.text.data() + c, text)) {
                found_line = i;
                found_column = c;
                return true;
            }
        }
    }
    return false;
}

EditStatus find_next(Document& doc, std::string_view text) {
    if (text.empty()) return EditStatus::done;
    doc.clamp_cursor();
    int line = 0;
    int column = 0;
    // Starting one column on keeps a repeated search from finding the match under the cursor
    // again. The result goes to locals, so a failed search leaves the cursor alone.
    if (!find_forward(doc, text, doc.cursor_line, doc.cursor_column + 1, line, column)) return EditStatus::not_found;
    doc.set_cursor(line, column);
    return EditStatus::done;
}

int find_and_replace(Document& doc, std::string_view find, std::string_view replacement, const ByteFlags& colours,
                     const ReplaceHooks& hooks) {
    if (find.empty()) return 0;
    // The whole replacement is checked before it is cut to the line limit, so a bad byte in the
    // part that would be dropped still refuses it. The -1 keeps this apart from 0, which means no
    // replacements were made.
    for (char c : replacement) {
        if (!byte_storable(static_cast<unsigned char>(c))) return -1;
    }
    const auto limit = static_cast<size_t>(doc.line_limit());
    if (replacement.size() > limit) replacement = replacement.substr(0, limit);
    const int find_length = static_cast<int>(find.size());
    const int replace_length = static_cast<int>(replacement.size());
    auto refuse = [&]() {
        if (hooks.beep) hooks.beep(hooks.context);
    };

    bool ask = hooks.ask != nullptr;
    int count = 0;
    doc.clamp_cursor();
    int line = doc.cursor_line;
    int column = doc.cursor_column;
    int found_line = 0;
    int found_column = 0;
    while (find_forward(doc, find, line, column, found_line, found_column)) {
        doc.set_cursor(found_line, found_column);
        // Whatever happens to this match, a search that goes on without
        // replacing it starts one column after it.
        line = found_line;
        column = found_column + 1;
        if (ask) {
            const ReplaceChoice choice = hooks.ask(doc, hooks.context);
            if (choice == ReplaceChoice::quit) break;
            if (choice == ReplaceChoice::no) continue;
            if (choice == ReplaceChoice::all) ask = false;
        }
        // The line and its length are fetched only after the question, because the hook receives a
        // document it may change; a match that no longer fits on the line is passed over.
        Line& here = doc.line(found_line);
        const int length = line_length(here);
        if (found_column + find_length > length) continue;
        // The first character after the new text must not join a byte 3
        // before it into a colour code.
        const unsigned char before = character_before(doc, found_line, found_column);
        // With an empty replacement the text behind the match closes up, so its first character
        // becomes the new neighbour, possibly one from the next line.
        const unsigned char after = replace_length > 0 ? static_cast<unsigned char>(replacement[0])
                                                       : character_at(doc, found_line, found_column + find_length);
        // The length is judged before any rewrapping: with a limit of 79, a line of 78 that swaps
        // 3 characters for 5 would reach 80 and is refused.
        if (length - find_length + replace_length > doc.line_limit() || !pair_storable(before, after, colours)) {
            refuse();
            continue;
        }
        // Must be read before remove_at takes the character away; the whole replacement gets the
        // colour of the match's first character.
        const char colour = here.colour[static_cast<size_t>(found_column)];
        remove_at(here, found_column, find_length);
        insert_at(here, found_column, replacement, colour, doc.line_limit());
        doc.cursor_line = found_line;
        // The cursor goes behind the new text before the reflow, and the search resumes from
        // wherever the cursor is afterwards. Replacing "a" with "aa" at column 4 therefore goes on
        // from column 6, and the loop can't feed on its own output.
        doc.cursor_column = found_column + replace_length;
        if (doc.wants_reflow(found_line)) doc.reflow(found_line);
        doc.clamp_cursor();
        ++count;
        line = doc.cursor_line;
        column = doc.cursor_column;
    }
    return count;
}

int replace_status_text(int count, char* buffer, int size) {
    return format_text(buffer, size, kFormatReplacements, count, count == 1 ? "" : "s");
}

void insert_file_pattern(const char* insdir, char* pattern, int pattern_size, char* base_dir, int base_size) {
    if (!pattern || pattern_size <= 0) return;
    copy_text(pattern, (insdir && *insdir) ? insdir : "*.*", pattern_size);
    if (dir_exists(pattern)) {
        add_backslash(pattern, pattern_size);
        const size_t used = std::strlen(pattern);
        copy_text(pattern + used, "*.*", pattern_size - static_cast<int>(used));
    }
    // The directory part runs through the last separator: "C:\TXT\*.TXT" is cut at 7, leaving
    // "C:\TXT\".
    size_t cut = 0;
    for (size_t i = 0; pattern[i] != 0; ++i) {
        if (pattern[i] == '\\' || pattern[i] == '/') cut = i + 1;
    }
    // A drive without a separator still counts as a base: "C:*.TXT" gives "C:".
    if (cut == 0 && pattern[0] != 0 && pattern[1] == ':') cut = 2;
    if (base_dir && base_size > 0) copy_text(base_dir, std::string_view(pattern, cut), base_size);
}

std::string insert_file_path(const char* base_dir, const char* name) {
    std::string path = join_path(base_dir, name);
    // The fallback name isn't checked here; insert_file's own test is what reports a file that
    // doesn't exist.
    return file_exists(path.c_str()) ? path : std::string(name ? name : "");
}

EditStatus insert_file(Document& doc, const char* path, int max_lines, FileLoader load, void* context) {
    if (!path || !*path || !load || !file_exists(path)) return EditStatus::could_not_open;
    doc.clamp_cursor();
    const int at = doc.cursor_line;
    // A negative result from the loader counts as no growth, and the end is held to the real line
    // count in case the loader reports too much.
    const int grown = std::max(load(path, doc, at, context), 0);
    int end = std::min(at + grown, doc.line_count());
    bool truncated = false;
    while (doc.line_count() > max_lines && end > at) {
        doc.delete_line(--end);
        truncated = true;
    }
    doc.set_cursor(std::min(end, last_line(doc)), 0);
    return truncated ? EditStatus::file_truncated : EditStatus::done;
}

EditStatus save_block(const Document& doc, const char* path, SaveBlockMode mode, LineEncoder encode, void* context) {
    if (!block_valid(doc)) return EditStatus::no_block;
    if (!path || !*path || !encode) return EditStatus::write_failed;
    // The file the caller was told exists may be named in another case.
    const std::string target = resolve_nocase(path);

    ReplacingFile out;
    bool ok = out.open(target.c_str());
    // Appending to a file that doesn't exist yet simply writes a new one. The old bytes are copied
    // into the replacement, so a failure halfway leaves the existing file untouched.
    if (ok && mode == SaveBlockMode::append && path_is_file(target.c_str())) {
        File old = File::open_read(target.c_str());
        ok = static_cast<bool>(old);
        std::vector<char> chunk(65536);
        while (ok) {
            const size_t got = std::fread(chunk.data(), 1, chunk.size(), old.get());
            if (got > 0) ok = out.write(chunk.data(), got);
            // A short read means either the end or an error, and only ferror tells them apart. A
            // file of exactly 65536 bytes takes a second read, which returns 0 and ends the loop.
            if (got < chunk.size()) {
                ok = ok && !std::ferror(old.get());
                break;
            }
        }
    }
    std::vector<char> buffer(kBlockLineBuffer);
    for (int i = doc.block_start; ok && i <= doc.block_end; ++i) {
        // Clamping the encoder's count keeps the write within the buffer and turns a negative
        // result into an empty line.
        const int n = std::clamp(encode(doc.line(i), buffer.data(), kBlockLineBuffer, context), 0, kBlockLineBuffer);
        ok = out.write(buffer.data(), static_cast<size_t>(n)) && out.write("\r\n", 2);
    }
    if (!ok || !out.commit()) {
        out.abandon();
        return EditStatus::write_failed;
    }
    return EditStatus::block_saved;
}
