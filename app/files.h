// Path and file helpers shared by every room of the editor.
#pragma once

#include <cstdio>
#include <string_view>

// Appends the path separator when the text is not empty, does not already
// end in "\" or "/", and one more character fits in size.
void add_backslash(char* dir, int size);

// The name alone when it is absolute (starts with "\" or "/", or has ":" as
// its second character) or the directory is empty; otherwise the directory,
// a separator as add_backslash adds it, then the name, unless the whole would
// not fit in size-1 characters, when the result is the directory alone.
void join_path(char* dest, int size, const char* dir, const char* name);

// Reads up to LF or end of file; keeps at most size-1 characters and skips
// the rest of the line; drops one CR before the LF.  Returns the kept length,
// or -1 when the file was already at its end.
int read_text_line(std::FILE* file, char* buffer, int size);

bool file_exists(const char* path);
bool dir_exists(const char* path);
int make_dir(const char* path);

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
