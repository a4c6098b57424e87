// The local keyboard: the terminal the program was started from, read one key
// at a time for the questions asked there before any caller is connected.
#pragma once

// Waits for one key on the controlling terminal, read raw and without echo;
// without a controlling terminal, the next byte of standard input is taken
// instead.  Returns the byte (0..255), or -1 when no key can come.  A
// termination, hang-up or interrupt signal (Ctrl-C at the terminal) ends the
// wait with -1 and sets the platform's stop flag; the terminal is given back
// as it was found on every way out.
int local_keyboard_read();
