// A screen the DOS program gives away for a while (to the alternate screen,
// to a shell) waits in a file beside the program: "SCREEN." and a
// three-digit count of the screens saved, holding the video memory as it
// was (character and attribute of every cell, row by row) and then the
// cursor's column and row.  The file goes once the screen is back.
#pragma once

#include <string>

#include "dos/local_screen.h"

// program_dir + "SCREEN." + the number in three digits (counted modulo 1000).
std::string dos_screen_file_name(const std::string& program_dir, int number);

// Writes the picture; false when the file can't be written whole.
bool dos_screen_save(const std::string& path, const DosLocalScreen::Picture& picture);

// Reads a picture of `rows` rows back; false (picture untouched) when the
// file is missing or is no such picture.
bool dos_screen_load(const std::string& path, int rows, DosLocalScreen::Picture& picture);
