// Helpers the Windows sources of this layer share: the editor's texts are
// 8-bit, its file names UTF-8; the system's calls take UTF-16.
#pragma once

#include <windows.h>

#include <string>

#include "platform/platform.h"

// UTF-8 to UTF-16; bytes that are not UTF-8 are taken as the ANSI code page,
// so that a name a board wrote in its own code page still opens.
std::wstring win32_wide(const char* text);
inline std::wstring win32_wide(const std::string& text) { return win32_wide(text.c_str()); }
std::string win32_utf8(const wchar_t* text);

// The full path of a path relative to the current directory, of whatever
// length; the path itself when the system can't make it full.
std::wstring win32_full_path(const std::wstring& path);

LocalTime win32_local_time(const SYSTEMTIME& time);
int64_t win32_seconds_since_1970(const FILETIME& time);

// Windows Sockets started once for the process; false when they can't be.
bool win32_sockets_ready();
// The handle is a socket (asked of Windows Sockets, which knows its own).
bool win32_is_socket(intptr_t handle);

// Set by the console control handler and platform_request_stop: every wait
// of this layer ends early once it is set.
HANDLE win32_stop_event();

// A command started by process_run_command is running: the console's
// Ctrl-C and Ctrl-Break are its business then, not a stop of the editor.
bool process_command_running();
