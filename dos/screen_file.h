// A screen the DOS program gives away for a while (to the alternate screen,
// to a shell) is left in a file beside the program: "SCREEN." and a
// three-digit count of the screens saved, holding the video memory as it
// was (character and attribute of every cell, row by row) and then the
// cursor's column and row.  The nodes of a board share the program
// directory, so a name another node holds is passed over, never written;
// and the screen comes back from the program's own memory, not from the
// file, which anyone may have changed meanwhile.  The file goes once the
// screen is back.
#pragma once

#include <string>

#include "dos/local_screen.h"

// Writes the picture to a new file: program_dir + "SCREEN." and the first
// number from `count` on (in three digits, modulo 1000) whose name is free;
// every name tried counts.  Returns the file's path, or "" when no name
// was free or the file could not be written.
std::string dos_screen_save(const std::string& program_dir, int& count, const DosLocalScreen::Picture& picture);
