// scrivlet-dos-pack WORDLIST OUTPUT-DIRECTORY: makes the DOS build's system
// dictionary, HASH and SCRIVLET.DIC, from a plain word list (one word a line)
// and reports what it left out and what did not fit.
#include <string>
#include <vector>

#include "dos/packer.h"
#include "platform/file.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// Each step runs only if the one before succeeded, so a failed write is never committed.
bool store(const std::string& dir, const char* name, const std::string& bytes) {
    ReplacingFile out;
    return out.open(join_path(dir.c_str(), name).c_str()) && out.write(bytes.data(), bytes.size()) && out.commit();
}

void say(const std::string& text) { write_stdout(text + "\n"); }

} // namespace

// Returns 2 for a wrong call and 1 when a file can't be read or written. Words that could not be
// stored are reported but still end with 0.
int main(int argc, char** argv) {
    if (argc != 3) {
        say("usage: scrivlet-dos-pack WORDLIST OUTPUT-DIRECTORY");
        return 2;
    }
    File list = File::open_read(argv[1]);
    if (!list) {
        say(std::string("scrivlet-dos-pack: can't read ") + argv[1]);
        return 1;
    }
    std::vector<std::string> words;
    size_t bytes_read = 0;
    char line[1024];
    // A length of 0 is an empty line and goes on; only a negative length ends the loop.
    for (int length; (length = read_text_line(list.get(), line, sizeof line)) >= 0;) {
        // Counts one byte for each line end, so the figure is reckoned from the lines and not
        // taken from the file's size.
        bytes_read += static_cast<size_t>(length) + 1;
        // Trimming comes before the test, so a line holding only blanks adds no word.
        trim_blanks(line);
        if (*line) words.emplace_back(line);
    }
    const PackedDictionary packed = pack_dictionary(words);
    if (!store(argv[2], "HASH", packed.hash) || !store(argv[2], "SCRIVLET.DIC", packed.dic)) {
        say(std::string("scrivlet-dos-pack: can't write the dictionary into ") + argv[2]);
        return 1;
    }
    const PackReport& report = packed.report;
    say("words in the list:  " + std::to_string(report.words) + " (" + std::to_string(bytes_read) + " bytes)");
    say("entries stored:     " + std::to_string(report.stored));
    say("left out (reached by case or the suffix rules): " + std::to_string(report.left_out));
    say("HASH + SCRIVLET.DIC: " + std::to_string(packed.hash.size()) + " + " + std::to_string(packed.dic.size()) +
        " = " + std::to_string(packed.hash.size() + packed.dic.size()) + " bytes");
    say("not spelled by the fragments: " + std::to_string(report.unpackable.size()));
    say("did not fit their bucket: " + std::to_string(report.not_fitting.size()));
    // Words without room in their bucket are named one by one; those the fragments can't spell are
    // only counted.
    for (const std::string& word : report.not_fitting) say("  " + word);
    return 0;
}
