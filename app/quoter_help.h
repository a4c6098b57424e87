// The quoter and the help viewer, handed the parts of a run they work on.
#pragma once

struct Session;

// INVOKE QUOTER, "/QUOTE" and "/Q": the quoter, or "No quoter is installed."
// when the QUOTER setting is 0.
void run_quoter(Session& s);
// HELP and "/HELP": the help viewer on SCRIVLET.HLP beside the program.
void run_help(Session& s);
