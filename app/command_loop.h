// The editor's one main loop: draw, read one editor function, carry it out,
// until the message is saved or abandoned.
#pragma once

struct Session;

// Runs the loop on the loaded session; 0 when the message was saved, 1 when
// it was abandoned, timed out or the link was lost.
int command_loop(Session& s);
