// The DOS program's selection list: a grid of names the caller moves
// through with the cursor keys, which its INSERT FILE offers instead of a
// typed name and its help viewer shows the topics in.
#pragma once

#include <string>
#include <vector>

struct PromptContext;

// The names a selection list offers: the first 80 files (no directories)
// that match the pattern, in alphabetical order.
constexpr int kDosSelectionMax = 80;
std::vector<std::string> dos_matching_files(const char* pattern);

// A selection list on the cleared screen: the heading on the top row, the
// names from the third row four to a row, 20 columns each, the chosen one
// in colour 4.  CURSOR UP and DOWN move by four, LEFT and RIGHT by one,
// wrapping round the ends; Enter chooses.  The list starts on `chosen`.
// Returns the index chosen, or -1 when the caller left with any other key
// (or the link went).
int dos_select_name(PromptContext& ctx, const char* heading, const std::vector<std::string>& names, int chosen = 0);
