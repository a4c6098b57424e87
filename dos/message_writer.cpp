/*
 * Turns a document into the bytes the board reads and writes them, together with the small result
 * file about title and anonymity. dos_message_ending comes first, since its left_out goes into
 * dos_message_bytes and its anonymous value into the result file. The functions that build bytes
 * touch no file, and the writing ones commit only after a complete write.
 */
#include "dos/message_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/line_store.h"
#include "platform/dir_ops.h"
#include "platform/platform.h"
#include "term/colour.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr char kCtrlC = 3;

// The view points into the line's own storage, so it must not outlive the line or a change to it.
std::string_view text_of(const Line& line) {
    return {line.text.data(), static_cast<size_t>(line_length(line))};
}

bool is_control_line(std::string_view text) {
    // Both "\S" and "\xS" match, but only with a capital S, and a line of 10 characters is
    // ordinary text.
    return text.size() >= 1 && text.size() <= 9 && text[0] == '\\' &&
           ((text.size() > 1 && text[1] == 'S') || (text.size() > 2 && text[2] == 'S'));
}

// Only the text is folded, so start has to be given in capitals.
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
    // Declared outside the branch because text goes on viewing it after the branch ends.
    std::string folded;
    if (begins_nocase(text, "/ES")) {
        // Dropping the E lets the tests below serve both spellings: "/esy" becomes "/Sy".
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
    // The empty lines behind the text are not written: the caller starts
    // below the board's text, and a message saved unchanged must come back
    // as it was given.
    const auto written = [&](int i) { return i != left_out && !is_control_line(text_of(doc.line(i))); };
    // Walks back over unwritten lines as well as empty ones. With a text line, an empty line and
    // "/SY" as left_out, the end comes to 1 and only the text is written.
    int end = doc.line_count();
    while (end > 0 && (!written(end - 1) || line_length(doc.line(end - 1)) == 0)) --end;
    std::string out;
    char encoded[kEncodedLineMax];
    for (int i = 0; i < end; ++i) {
        const Line& line = doc.line(i);
        if (!written(i)) continue;
        const int n = encode_colour_line(line, encoded, kEncodedLineMax, false);
        out.append(encoded, static_cast<size_t>(n));
        const int length = line_length(line);
        // The colour of the last character decides: without the closing code it would run on into
        // the following line.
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

namespace {

constexpr size_t kResultTitleMax = 80;
constexpr size_t kFeditSize = 84;
constexpr size_t kFeditAnonymousOffset = 82;

const char* result_name(int result_setting) {
    return result_setting == 1 ? "RESULT.ED" : result_setting == 2 ? "FEDIT.INF" : nullptr;
}

} // namespace

std::string dos_result_bytes(int result_setting, const char* title, int anonymous) {
    const std::string_view kept(title != nullptr ? title : "");
    // At most 80 characters are kept, so in the 84-byte record the title fills offsets 1 to 80 at
    // most and offset 81 stays zero.
    const std::string_view cut = kept.substr(0, std::min(kept.size(), kResultTitleMax));
    if (result_setting == 1) return std::to_string(anonymous) + "\r\n" + std::string(cut) + "\r\n";
    if (result_setting != 2) return {};
    std::string record(kFeditSize, '\0');
    record[0] = static_cast<char>(cut.size());
    std::copy(cut.begin(), cut.end(), record.begin() + 1);
    // The value goes through 16 bits before it is split into bytes, low byte first: -1 is stored
    // as FF FF and 1 as 01 00.
    const auto value = static_cast<uint16_t>(static_cast<int16_t>(anonymous));
    record[kFeditAnonymousOffset] = static_cast<char>(value & 0xFF);
    record[kFeditAnonymousOffset + 1] = static_cast<char>(value >> 8);
    return record;
}

bool dos_write_result_file(const std::string& dir, int result_setting, const char* title, int anonymous,
                           bool title_changed) {
    const char* name = result_name(result_setting);
    // A setting without a result file leaves nothing to do, which counts as success.
    if (name == nullptr) return true;
    const std::string path = join_path(dir.c_str(), name);
    // Whatever stands in the old file's place must go, or the board would
    // read it as this message's.
    if (anonymous == 0 && !title_changed) return !path_exists(path.c_str()) || remove_file(path.c_str());
    const std::string bytes = dos_result_bytes(result_setting, title, anonymous);
    ReplacingFile file;
    return file.open(path.c_str()) && file.write(bytes.data(), bytes.size()) && file.commit();
}
