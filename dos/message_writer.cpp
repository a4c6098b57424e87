#include "dos/message_writer.h"

#include <string_view>

#include "core/line_store.h"
#include "term/colour.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr char kCtrlC = 3;

std::string_view text_of(const Line& line) {
    return {line.text.data(), static_cast<size_t>(line_length(line))};
}

bool is_control_line(std::string_view text) {
    return text.size() >= 1 && text.size() <= 9 && text[0] == '\\' &&
           ((text.size() > 1 && text[1] == 'S') || (text.size() > 2 && text[2] == 'S'));
}

bool begins_nocase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (upper_ascii(text[i]) != start[i]) return false;
    return true;
}

} // namespace

DosMessageEnding dos_message_ending(const Document& doc) {
    DosMessageEnding ending;
    int last = doc.line_count() - 1;
    while (last >= 0 && line_length(doc.line(last)) == 0) --last;
    if (last < 0) return ending;
    std::string_view text = text_of(doc.line(last));
    std::string folded;
    if (begins_nocase(text, "/ES")) {
        folded = "/S";
        folded += text.substr(3);
        text = folded;
    }
    if (!begins_nocase(text, "/S")) return ending;
    ending.left_out = last;
    if (begins_nocase(text, "/SY")) ending.anonymous = 1;
    if (begins_nocase(text, "/SN")) ending.anonymous = -1;
    return ending;
}

std::string dos_message_bytes(const Document& doc, int bbs, int left_out, const std::string& tail) {
    std::string out;
    char encoded[kEncodedLineMax];
    for (int i = 0; i < doc.line_count(); ++i) {
        const Line& line = doc.line(i);
        if (i == left_out || is_control_line(text_of(line))) continue;
        const int n = encode_colour_line(line, encoded, kEncodedLineMax, false);
        out.append(encoded, static_cast<size_t>(n));
        const int length = line_length(line);
        if (length > 0 && line.colour[static_cast<size_t>(length - 1)] != '0') {
            out += kCtrlC;
            out += '0';
        }
        if (line.hard_end) {
            out += "\r\n";
        } else if (bbs == 1 || bbs == 3) {
            out += "\x01\r\n";
        } else if (bbs == 2) {
            out += '\x8d';
        } else {
            out += "\r\n";
        }
    }
    out += tail;
    return out;
}

bool dos_write_message(const char* path, const std::string& bytes) {
    ReplacingFile file;
    if (!file.open(path)) return false;
    if (!file.write(bytes.data(), bytes.size())) return false;
    return file.commit();
}
