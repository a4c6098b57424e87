3*5 Written with 2Scrivlet5, the full-screen editor0
3*0 Posted on a board that runs it

Everything from the line that starts with Ctrl-Z on is left out of messages,
so notes for the sysop can stand here.

The editor picks one BBS*.TAG file of the program directory at random for
each new message and writes its lines under the caller's own tagline.
With OPTLINES on, the first line is marked 8, the next 7 and so on down
to 1, so a board that trims optional lines drops the last ones first.
Colour codes are Ctrl-C followed by the code; a line starting with Ctrl-B
is centred.  BBSTAG: [1] in the settings turns board taglines off.
