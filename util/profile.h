// What differs between the programs built from this code base: the editor
// as it runs beside a Windows-style console, and the DOS build.  Each
// program's main picks its profile and hands it down; nothing below asks
// which program it is part of.
#pragma once

#include <cstdint>

struct Profile {
    const char* build_name;       // "Win32" or "DOS": shown in the usage text and reports
    const char* version;          // "2.5/Win32 r1"
    const char* release_date;     // written into FEDIT.INF
    int max_line_length;          // characters a line may hold
    int32_t max_lines;            // the most lines a message may have
};

// The editor with the Win32 build's behaviour.
inline constexpr Profile kWin32Profile{"Win32", "2.5/Win32 r1", "2026-10-25", 160, 9999};
// The DOS build: a line of 81 characters and at most 4000 lines.
inline constexpr Profile kDosProfile{"DOS", "2.5/DOS r1", "2026-10-25", 81, 4000};
