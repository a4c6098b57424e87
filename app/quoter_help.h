// The quoter and the help viewer, handed the parts of a run they work on.
#pragma once

struct Session;

// Whether the board has a quoter (the QUOTER setting is not 0); when not,
// "No quoter is installed." is said.
bool quoter_installed(Session& s);
// INVOKE QUOTER, "/QUOTE" and "/Q": the quoter, when one is installed.
void run_quoter(Session& s);
// HELP and "/HELP": the help viewer on SCRIVLET.HLP beside the program.
void run_help(Session& s);
