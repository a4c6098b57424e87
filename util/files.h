// Path and file helpers shared by every room of the editor.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/file.h"

// Appends the path separator when the text is not empty, does not already
// end in "\" or "/", and one more character fits in size.
void add_backslash(char* dir, int size);

// The name alone when it is absolute (starts with "\" or "/", or has ":" as
// its second character) or the directory is null or empty; otherwise the
// directory, a separator as add_backslash adds it, then the name.  Built
// whole, never cut: a path cut to fit a buffer would name another file.
std::string join_path(const char* dir, const char* name);

// Reads up to LF or end of file; keeps at most size-1 characters and skips
// the rest of the line; drops one CR before the LF.  Returns the kept length,
// or -1 when the file was already at its end.
int read_text_line(std::FILE* file, char* buffer, int size);

// Reads a whole file into `out`; false when it can't be opened or a read
// fails.  A file longer than `limit` is read to just past it (so that an
// over-long file shows by its size) and no further.
bool read_file(const std::string& path, std::string& out, size_t limit = SIZE_MAX);

bool file_exists(const char* path);
bool dir_exists(const char* path);
int make_dir(const char* path);

// Whether the board's message file at `path` can be edited where it is.
enum class MessagePath {
    usable,     // a file that can be read, or none yet where one can be made
    invalid,    // no file can be there: no name, a directory, a directory on
                // the way that is missing, a name the system can't take
    unreadable, // a file is there but can't be read
};
MessagePath message_path_state(const char* path);

// Writes the text to standard output; does nothing when there is none.
void write_stdout(std::string_view text);

// Calls callback(name, is_directory, context) for every entry matching the
// wildcard pattern ("*" and "?", ASCII case ignored; the directory part of
// the pattern is taken literally) except ".", stops early when the callback
// returns non-zero, and returns the number of entries passed to it.
using ListCallback = int (*)(const char* name, bool is_directory, void* context);
int list_files(const char* pattern, ListCallback callback, void* context);

// DOS-style wildcard match of one name: "*" any run, "?" any one character,
// ASCII letters compared without case.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Writes a file that the board will read whole: the bytes go to a temporary
// file in the same directory, which replaces the target only once it has
// been written, flushed to the device and closed without error.  Until then
// (and for ever after a failure) the old file stays as it was; a temporary
// file that is not committed is removed.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { abandon(); }

    // Creates the temporary file beside `path`; false when it can't.  With
    // `owner_only` the file is readable by the user the program runs as
    // alone, from its first byte on, whatever the old file allowed.
    bool open(const char* path, bool owner_only = false);
    std::FILE* get() const { return stream_.get(); }
    // Writes the bytes; false (and the file counts as failed) on a short write.
    bool write(const char* data, size_t length);
    // Flushes, syncs and closes the temporary file, gives it the old file's
    // permission bits and moves it over the target.  False on any failure,
    // with the temporary file removed.
    bool commit();
    // The same for a target that must be new: false, leaving a file that
    // has the name as it is, when the name is taken.
    bool commit_new();
    // Removes the temporary file without touching the target.
    void abandon();

private:
    bool finish(bool replace);

    File stream_;
    std::string target_;
    std::string temp_;
    bool owner_only_ = false;
};

