/*
 * Builds paths, reads lines and whole files, matches wildcard names in a directory, and replaces
 * files through a temporary one. The existence checks put a path through resolve_nocase first,
 * while make_dir and list_files hand theirs on as given. ReplacingFile runs from open through
 * write to commit or commit_new, which both end in finish. Its state is stream_ and temp_, and
 * abandon empties both, so open, a failed finish and the destructor can all call it.
 */
#include "util/files.h"

#include <cstring>
#include <string>

#include "util/text.h"
#include "platform/file.h"
#include "platform/platform.h"

void add_backslash(char* dir, int size) {
    if (!dir || size <= 0) return;
    size_t n = std::strlen(dir);
    if (n == 0 || dir[n - 1] == '\\' || dir[n - 1] == '/') return;
    // The separator goes to n and the NUL to n + 1, so with size 4 "ab" gets one and "abc" stays
    // as it is.
    if (n + 1 >= static_cast<size_t>(size)) return;
    dir[n] = kPathSeparator;
    dir[n + 1] = 0;
}

std::string join_path(const char* dir, const char* name) {
    if (!name) name = "";
    // The test of name[0] keeps name[1] from being read past the end of an empty name.
    bool absolute = name[0] == '\\' || name[0] == '/' || (name[0] != 0 && name[1] == ':');
    if (absolute || !dir || !*dir) return name;
    std::string whole = dir;
    char last = whole.back();
    if (last != '\\' && last != '/') whole += kPathSeparator;
    return whole += name;
}

int read_text_line(std::FILE* file, char* buffer, int size) {
    if (!file) return -1;
    int c = std::getc(file);
    if (c == EOF) {
        if (buffer && size > 0) buffer[0] = 0;
        return -1;
    }
    int kept = 0;
    int limit = size > 0 ? size - 1 : 0;
    // Whether the byte just read was a CR that was kept: only that one is
    // the CR of a CR LF pair.  A CR kept as the last byte of a cut line with
    // more bytes after it is an ordinary character.
    bool kept_cr = false;
    // c is an int so that a byte 0xFF stays distinct from EOF. Bytes beyond limit are still read,
    // so the next call starts on a new line.
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        kept_cr = kept < limit && c == '\r';
        if (kept < limit) buffer[kept++] = static_cast<char>(c);
    }
    // With size 4, "ab" CR LF stores three bytes and drops back to 2; after "abc" the CR was not
    // stored, so nothing is taken off.
    if (c == '\n' && kept_cr) --kept;
    if (buffer && size > 0) buffer[kept] = 0;
    return kept;
}

bool read_file(const std::string& path, std::string& out, size_t limit) {
    out.clear();
    File file = File::open_read(path.c_str());
    if (!file) return false;
    char chunk[4096];
    // The size is tested before each chunk, so out can pass limit by up to 4096 bytes: with limit
    // 5000 a long file stops at 8192.
    size_t got;
    while (out.size() <= limit && (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) out.append(chunk, got);
    // fread gives 0 both at the end and on an error; ferror tells them apart. After an error out
    // keeps what was read before it.
    return !std::ferror(file.get());
}

bool file_exists(const char* path) { return path_is_file(resolve_nocase(path ? path : "").c_str()); }

bool dir_exists(const char* path) { return path_is_dir(resolve_nocase(path ? path : "").c_str()); }

int make_dir(const char* path) { return create_dir(path); }

MessagePath message_path_state(const char* path) {
    const std::string whole = path != nullptr ? path : "";
    if (whole.empty() || whole.back() == '/' || whole.back() == '\\' || dir_exists(whole.c_str())) return MessagePath::invalid;
    if (file_exists(whole.c_str())) return File::open_read(whole.c_str()) ? MessagePath::usable : MessagePath::unreadable;
    return path_is_free(resolve_nocase(whole).c_str()) ? MessagePath::usable : MessagePath::invalid;
}

void write_stdout(std::string_view text) { write_stdout_bytes(text.data(), text.size()); }

// Walks both texts once and, on a mismatch, goes back to the latest "*" and lets it take one more
// character. "*ab" on "aab" first fails at n = 1, restarts with resume = 1 and then matches.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || upper_ascii(pattern[p]) == upper_ascii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts with an empty run; star and resume remember where to retry. An
            // earlier star needs no retry, as the latest one can absorb the same characters.
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // "*.*" also matches a name without a dot, as it always has on DOS.
    if (p + 2 == pattern.size() && pattern.substr(p) == ".*") return true;
    return p == pattern.size();
}

namespace {

// Keeps the final separator, so "a/b.txt" gives "a/"; a bare name gives an empty text.
std::string directory_of(const std::string& path) {
    size_t cut = path.find_last_of(kPathSeparator == '/' ? "/" : "/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

struct ListContext {
    // A view into the pattern given to list_files, so it is valid only during that call.
    std::string_view pattern;
    ListCallback callback;
    void* context;
    int passed;
};

int list_one(const char* name, bool is_directory, void* raw) {
    auto* list = static_cast<ListContext*>(raw);
    if (!wildcard_match(list->pattern, name)) return 0;
    // Counted before the callback runs, so the entry that stops the listing is included.
    ++list->passed;
    return list->callback(name, is_directory, list->context);
}

} // namespace

int list_files(const char* pattern, ListCallback callback, void* context) {
    if (!pattern || !callback) return 0;
    std::string_view whole = pattern;
    size_t cut = whole.find_last_of("\\/");
    std::string dir = cut == std::string_view::npos ? std::string() : std::string(whole.substr(0, cut + 1));
    std::string_view leaf = cut == std::string_view::npos ? whole : whole.substr(cut + 1);
    // A pattern that ends in a separator lists the whole directory.
    if (leaf.empty()) leaf = "*";
    ListContext list{leaf, callback, context, 0};
    scan_dir(dir.c_str(), list_one, &list);
    return list.passed;
}

bool ReplacingFile::open(const char* path, bool owner_only) {
    abandon();
    if (!path || !*path) return false;
    target_ = path;
    owner_only_ = owner_only;
    std::string name;
    // The temporary file sits beside the target because a rename can't cross file systems.
    std::FILE* stream = create_temp_file(directory_of(target_), name, owner_only);
    if (!stream) return false;
    stream_ = File(stream);
    temp_ = name;
    return true;
}

bool ReplacingFile::write(const char* data, size_t length) {
    if (!stream_) return false;
    return length == 0 || std::fwrite(data, 1, length, stream_.get()) == length;
}

bool ReplacingFile::commit() { return finish(true); }

bool ReplacingFile::commit_new() { return finish(false); }

bool ReplacingFile::finish(bool replace) {
    if (!stream_) return false;
    bool ok = !std::ferror(stream_.get()) && sync_file(stream_.get());
    // close comes first in the expression so that it runs even when the sync has failed.
    ok = stream_.close() && ok;
    if (ok && replace) {
        // A new file keeps the temporary file's permissions; an old one's
        // are carried over so that the board can still read it (a private
        // file stays private).
        if (!owner_only_) copy_permissions(target_.c_str(), temp_.c_str());
        ok = replace_file(temp_.c_str(), target_.c_str());
    } else if (ok) {
        ok = place_new_file(temp_.c_str(), target_.c_str());
    }
    if (!ok) {
        abandon();
        return false;
    }
    // The temporary name is gone after the move; clearing it keeps abandon from removing a file
    // under that name later.
    temp_.clear();
    return true;
}

void ReplacingFile::abandon() {
    // Closed before the removal, since Windows normally refuses to delete an open file.
    stream_.close();
    if (!temp_.empty()) remove_file(temp_.c_str());
    temp_.clear();
}

