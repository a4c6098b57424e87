#include "app/message_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/exchange.h"
#include "config/string_numbers.h"
#include "util/files.h"
#include "util/text.h"
#include "config/strings.h"
#include "link/cp437.h"
#include "platform/file.h"
#include "term/colour.h"

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr char kSoftEndMark = 0x01;
constexpr int kUnreadable = -1;

int load_lines(const char* path, Document& doc, int index, const Settings& settings, bool whole_document) {
    File file = File::open_read(path);
    // A file that is there but can't be read is not an empty message.
    if (!file) return file_exists(path) ? kUnreadable : 0;
    index = std::clamp(index, 0, doc.line_count());
    const bool ctrl_a = settings.COLORFMT != 0;
    // Ctrl-A colours run on from line to line, but not from file to file.
    uint8_t ctrl_a_state = kCtrlAStart;

    WrappedText loaded(doc);
    std::vector<char> raw(kMessageLineMax + 1);
    std::vector<char> text(kMessageLineMax);
    std::vector<char> codes(kMessageLineMax);
    for (;;) {
        int length = read_text_line(file.get(), raw.data(), kMessageLineMax + 1);
        if (length < 0) break;
        if (length == 1 && raw[0] == kCtrlZ) break;
        bool soft_end = false;
        int characters = decode_colour_text(std::string_view(raw.data(), static_cast<size_t>(length)), text.data(),
                                            codes.data(), kMessageLineMax, ctrl_a, settings.COLORS, ctrl_a_state,
                                            soft_end);
        loaded.append(text.data(), codes.data(), characters, soft_end ? 0 : 1, 0);
    }
    // A read that failed part way would pass a cut text off as the whole.
    if (std::ferror(file.get())) return kUnreadable;
    if (loaded.empty()) return 0;

    const int count_before = doc.line_count();
    const int saved_line = doc.cursor_line;
    const int saved_column = doc.cursor_column;
    Document text_read = loaded.finish();
    const int added = text_read.line_count();
    doc.insert_document(index, std::move(text_read));
    if (whole_document) {
        // A new document's own lines do not follow the file's text.
        while (doc.line_count() > index + added) doc.delete_line(doc.line_count() - 1);
    }
    doc.set_cursor(saved_line, saved_column);
    return whole_document ? doc.line_count() : doc.line_count() - count_before;
}

} // namespace

WrappedText::WrappedText(const Document& target) {
    doc_.line_width = target.line_width;
    doc_.max_length = target.max_length;
    doc_.delete_line(0); // filled from empty; the store puts a line back when it runs dry
}

void WrappedText::append(const char* text, const char* codes, int count, uint8_t hard_end, uint8_t split_in_word) {
    // A text longer than a Line holds goes on over further lines.  The cuts
    // dropped nothing, so they are marked as cut inside a word: a later
    // re-wrap glues the pieces back without adding a blank.
    int done = 0;
    do {
        Line line = new_line();
        const int take = std::min(count - done, doc_.line_limit());
        std::memcpy(line.text.data(), text + done, static_cast<size_t>(take));
        std::memcpy(line.colour.data(), codes + done, static_cast<size_t>(take));
        line.length = static_cast<int16_t>(take);
        done += take;
        const bool last_piece = done >= count;
        line.hard_end = last_piece ? hard_end : 0;
        line.split_in_word = last_piece ? (hard_end ? 0 : split_in_word) : 1;
        if (empty_) {
            doc_.line(0) = line;
            empty_ = false;
        } else {
            doc_.insert_line(doc_.line_count(), line);
        }
        if (line.hard_end) end_paragraph();
    } while (done < count);
}

Document WrappedText::finish() {
    if (!empty_) end_paragraph();
    return std::move(doc_);
}

void WrappedText::end_paragraph() {
    const int last = doc_.line_count() - 1;
    const int width = doc_.wrap_width();
    bool wrap = last > paragraph_start_;
    for (int i = paragraph_start_; !wrap && i <= last; ++i) wrap = doc_.line(i).length > width;
    if (wrap) doc_.reflow(paragraph_start_);
    paragraph_start_ = doc_.line_count();
}

int message_file_load(const char* path, Document& doc, int index, const Settings& settings) {
    return load_lines(path, doc, index, settings, false);
}

int message_file_load_document(const char* path, Document& doc, const Settings& settings) {
    return load_lines(path, doc, 0, settings, true);
}

bool message_file_save(const char* path, const Document& doc, const Settings& settings, const SaveOptions& options,
                       char* status_message, int status_size) {
    ReplacingFile out;
    const bool ctrl_a = settings.COLORFMT != 0;
    const bool soft_marks = settings.SOFTCR != 0 && !ctrl_a;
    std::vector<char> buffer(static_cast<size_t>(kEncodedLineMax) + 3);

    bool ok = out.open(path);
    int last = doc.line_count() - 1;
    while (last >= 0 && doc.line(last).length == 0) --last;
    // A word longer than the line was cut by the wrap with nothing between
    // its pieces.  A soft end there would read back as a blank inside the
    // word, so the pieces go out as one longer line, which the reader wraps
    // again in the same place; only a run too long for the reader's line is
    // broken with a soft end.
    size_t physical = 0;
    for (int i = 0; ok && i <= last; ++i) {
        const Line& line = doc.line(i);
        int n = encode_colour_line(line, buffer.data(), kEncodedLineMax, ctrl_a);
        physical += static_cast<size_t>(n);
        const bool joins = !line.hard_end && line.split_in_word && i != last &&
                           physical + static_cast<size_t>(kEncodedLineMax) + 1 < static_cast<size_t>(kMessageLineMax);
        if (!joins) {
            if (soft_marks && !line.hard_end && i != last) buffer[static_cast<size_t>(n++)] = kSoftEndMark;
            buffer[static_cast<size_t>(n++)] = '\r';
            buffer[static_cast<size_t>(n++)] = '\n';
            physical = 0;
        }
        ok = out.write(buffer.data(), static_cast<size_t>(n));
    }

    if (ok && options.extras != SaveExtras::none && options.reply != ReplyChoice::none) {
        int choice = std::clamp(static_cast<int>(options.reply), 1, 3);
        std::string reply = numbered_string(options.strings, kStringReplyLabel);
        reply += numbered_string(options.strings, kStringReplyRequested + choice - 1);
        Line line;
        uint8_t state = kCtrlAStart;
        decode_colour_line(reply, line, ctrl_a, settings.COLORS, state);
        int n = encode_colour_line(line, buffer.data(), kEncodedLineMax, ctrl_a);
        ok = out.write("\r\n", 2) && out.write(buffer.data(), static_cast<size_t>(n)) && out.write("\r\n", 2);
    }

    if (ok && options.extras != SaveExtras::none && options.tagline) {
        options.tagline(out.get(), options.anonymous, options.extras == SaveExtras::quiet, options.tagline_context);
    }

    if (!ok || !out.commit()) {
        out.abandon();
        format_text(status_message, status_size, "%s %s", numbered_string(options.strings, kStringCouldNotOpen),
                    cp437_from_path(path ? path : "").c_str());
        return false;
    }

    // One that can't be written does not undo the saved message, but the
    // caller is told: the board may miss the title and the anonymity.
    if (options.final && (settings.RESULT == 1 || settings.RESULT == 2) &&
        !write_result_file(*options.profile, options.exchange_dir, settings.RESULT, options.title, options.anonymous)) {
        copy_text(status_message, kTextResultNotWritten, status_size);
    }
    return true;
}
