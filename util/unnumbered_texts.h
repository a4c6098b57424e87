// The texts the editor shows that the numbered strings (config/strings.cpp,
// the sysop's SCRIVLET.STR) hold no number for.  None of them can be
// replaced by the sysop; each stands here once, so that every text a caller
// or the sysop reads is either a numbered string or one of these.  They live
// in the bottom room so that every room that shows one can name it.
//
// kText... are shown as they stand and are never a printf format.
// kFormat... are printf formats for format_text: a constant array is checked
// against its arguments as a literal would be, and nothing but these (and
// literals) is ever a format.  What each one is filled with is said beside it.
#pragma once

#include "util/text.h"

// --- Status messages of the editing functions ------------------------------

inline constexpr const char kTextNoLinesLeft[] = CC "6You don't have enough lines left." CC "0";
inline constexpr const char kTextNoBlock[] = CC "6No block marked." CC "0";
// SHOW BLOCK STATUS says the same as a notice, not an error.
inline constexpr const char kTextNoBlockNotice[] = CC "5No block marked." CC "0";
inline constexpr const char kTextCursorInBlock[] = CC "6Cursor must be outside the block." CC "0";
inline constexpr const char kTextNotFound[] = CC "6Search string not found." CC "0";
inline constexpr const char kTextBlockSaved[] = CC "5Block saved." CC "0";
inline constexpr const char kTextWriteFailed[] = CC "6Could not write file." CC "0";
inline constexpr const char kTextFileTruncated[] = CC "6File truncated: not enough lines left." CC "0";
// The first line, the last line and the count of a marked block.
inline constexpr const char kFormatBlockStatus[] =
    CC "5Block: lines " CC "2%d" CC "5 to " CC "2%d" CC "5 (%d lines)" CC "0";
// The count of replacements, then "s" unless it is exactly 1.
inline constexpr const char kFormatReplacements[] = CC "5%d replacement%s made." CC "0";
// The DOS build says these instead: the first and the last line of the
// block, and a search that found nothing.
inline constexpr const char kFormatDosBlockStatus[] =
    CC "5Block Begin Line " CC "2%d" CC "5, Block Ending Line " CC "2%d" CC "0";
inline constexpr const char kTextNoMatch[] = CC "6No match found" CC "0";

inline constexpr const char kTextNotAvailable[] = CC "6Not available." CC "0";
inline constexpr const char kTextNotRemotely[] = CC "6Not available remotely." CC "0";
inline constexpr const char kTextMacroUndefined[] = CC "6That macro is not defined." CC "0";
inline constexpr const char kTextNoQuoter[] = CC "6No quoter is installed." CC "0";
inline constexpr const char kTextSaved[] = CC "5Saved." CC "0";
inline constexpr const char kTextTitleFixed[] = CC "6The title can not be changed on this system." CC "0";
// Status messages while a prefix key waits for its byte.
inline constexpr const char kTextLiteralPrefix[] = CC "5Literal: " CC "0";
inline constexpr const char kTextColourPrefix[] = CC "5Color? " CC "0";

// Numbered string 109 ("Could not open"), then the file's name.
inline constexpr const char kFormatCouldNotOpen[] = CC "6%s %s" CC "0";

// --- Questions on the bottom row ------------------------------------------

inline constexpr const char kTextJumpPrompt[] = CC "2Jump to line: " CC "1";
inline constexpr const char kTextFindPrompt[] = CC "2Find: " CC "1";
inline constexpr const char kTextReplaceWithPrompt[] = CC "2Replace with: " CC "1";
// Answered by Y, N, A or Q.
inline constexpr const char kTextReplaceChoice[] =
    CC "2Replace? " CC "1Y" CC "2es, " CC "1N" CC "2o, " CC "1A" CC "2ll, " CC "1Q" CC "2uit > " CC "1";
inline constexpr const char kTextSaveBlockPrompt[] = CC "2Save block to file: " CC "1";
// Answered by O, A or Q.
inline constexpr const char kTextAppendChoice[] =
    CC "2File exists: " CC "1O" CC "2verwrite, " CC "1A" CC "2ppend, " CC "1Q" CC "2uit > " CC "1";
inline constexpr const char kTextInsertFilePrompt[] = CC "2File to insert: " CC "1";
// The pattern the INSERT FILE listing shows.
inline constexpr const char kFormatFilesIn[] = CC "5Files in " CC "2%s";
inline constexpr const char kTextSaveAsPrompt[] = CC "2Save as: " CC "1";
inline constexpr const char kTextOverwriteQuestion[] = CC "2File exists.  Overwrite? " CC "1";

// --- Drafts ----------------------------------------------------------------

// The editor's question at start-up, on the bottom row: when the caller's
// unsent message was written (kFormatDraftDate and the clock).  Y or Enter
// resumes it, N discards it.
inline constexpr const char kFormatResumeDraft[] =
    CC "2Resume your unsent message of " CC "1%s" CC "2? [Yn] " CC "1";
// Year, month and day, before the 24-hour clock.
inline constexpr const char kFormatDraftDate[] = "%04d-%02d-%02d ";
// The DOS build says it on a screen of its own: when the message was
// written (kFormatDosDraftDate and its 12-hour clock), its title, then the
// question.
inline constexpr const char kFormatDosDraftNotice[] = CC "5You have an unsent message, written " CC "2%s" CC "5.";
inline constexpr const char kFormatDosDraftTitle[] = CC "5Title: " CC "2%s";
inline constexpr const char kTextDosResumeDraft[] = CC "2Resume it? [Yn] " CC "1";
// Month, day and the year's last two digits.
inline constexpr const char kFormatDosDraftDate[] = "%02d-%02d-%02d ";
// On the status line of the first screen.  The number of lines of the draft
// that did not fit the line limit.
inline constexpr const char kFormatDraftCut[] =
    CC "6Your unsent message was cut to fit the line limit: %d line(s) left out." CC "0";
inline constexpr const char kTextDraftDamaged[] =
    CC "6Your unsent message could not be read and was discarded." CC "0";

// --- The status row and listings ------------------------------------------

// The cursor's line and column, from 1.
inline constexpr const char kFormatCursorPosition[] = "  " CC "5Line " CC "2%d" CC "5 Col " CC "2%d";
// The typing mode after the line limit.
inline constexpr const char kTextInsertShort[] = CC "3Ins";
inline constexpr const char kTextOverwriteShort[] = CC "6Ovr";
inline constexpr const char kTextPause[] = CC "3[PAUSE]" CC "0";

// --- Setup menu and tagline menu ------------------------------------------

inline constexpr const char kTextWhich[] = CC "2Which? " CC "1";
inline constexpr const char kTextQuitItem[] = CC "1Q" CC "0) Quit";
inline constexpr const char kTextYes[] = "Yes";
inline constexpr const char kTextNo[] = "No";
// The screen height 0: the board's.
inline constexpr const char kTextAutomatic[] = "Automatic";
// The ESCTICKS setting, for a key speed of 0.
inline constexpr const char kFormatSystemDefault[] = "System default (%d)";
// Numbered string 92, then the screen height.
// Numbered string 92, the screen height and the words after it.
inline constexpr const char kFormatHeightNow[] = "%s " CC "2%d" CC "5%s";
inline constexpr const char kTextLinesHigh[] = " lines high.";
inline constexpr const char kTextHeightFromBoard[] = CC "5Enter 0 to use the size the BBS reports.";
inline constexpr const char kTextKeyFilePrompt[] = CC "2Key file (blank = system default): " CC "1";
// When to ask whether a reply is wanted, by REPLY 0, 1 and 2.
inline constexpr const char* const kTextReplyWhen[] = {"Never", "Only on E-Mail", "Always"};
// The tagline's number, from 1.
inline constexpr const char kFormatTaglineNumber[] = CC "5Tagline #%d:";
// The numbered string of the tagline method.
inline constexpr const char kFormatTagMethod[] = CC "5Method: " CC "2%s";

// --- Spell checker and quoter ---------------------------------------------

inline constexpr const char kTextNoSuggestions[] = "  (none)";
inline constexpr const char kTextMayNotAddWords[] = CC "6Your security level does not allow adding words." CC "0";
// Numbered string 109 ("Could not open"), then numbered string 110 (notify
// the sysop).
inline constexpr const char kFormatNoDictionary[] = CC "6%s SCRIVLET.DIC." CC "0 %s";
// The number of words checked.
inline constexpr const char kFormatSpellDone[] = CC "5Spell check complete (%d words checked)." CC "0";
// The number of lines that can be quoted.
inline constexpr const char kFormatQuoteFrom[] = CC "2Quote from line (1-%d, Enter=all, Q=quit): " CC "1";
// The first line chosen and the number of lines.
inline constexpr const char kFormatQuoteThrough[] = CC "2Through line (%d-%d): " CC "1";

// --- Failures the caller is told of ---------------------------------------

// The board's message file is there but can't be read; the path follows in
// double quotes, then a full stop.
inline constexpr const char kTextUnreadable[] = "Unable to read from";
// Shown in the editor, coloured as the built-in error texts are.  The
// caller's defaults (setup menu, tagline menu, tagline rotation) could not be
// written to the user directory: they hold for this run only.
inline constexpr const char kTextDefaultsNotSaved[] = CC "6Your defaults could not be saved." CC "0";
// The message was saved, but the result file (title and anonymity for the
// board) could not be written.
inline constexpr const char kTextResultNotWritten[] =
    CC "6The message is saved, but the result file could not be written." CC "0";
// A word the caller added could not be written to its word list: it stays
// unknown.
inline constexpr const char kTextWordNotAdded[] = CC "6The word could not be added to the dictionary." CC "0";

// --- The sysop's console ---------------------------------------------------

// Sent to a connected caller before the console is handed over.
inline constexpr const char kShelledNotice[] = "\x1b[0m\x1b[2J\r\nThe sysop has shelled to DOS.  Please wait...\r\n";
// Shown on the console before the interactive interpreter starts.
inline constexpr const char kShellBanner[] = "\r\nDOS Shell... Type EXIT to return to Scrivlet...\r\n";
// The caller's alias, or the message file without one.
inline constexpr const char kFormatConsoleTitle[] = "Scrivlet - %s";
inline constexpr const char kTextNoConsoleNoCaller[] =
    "Scrivlet: no console and no caller connection (see -h:, -stdio).\r\n";

// --- The DOS build's start-up ----------------------------------------------

// The caller file the settings name is missing: kTextCouldNotFind and the
// file's name, then kTextEditSettings, the settings name and
// kTextLookElsewhere.
inline constexpr const char kTextCouldNotFind[] = "Could not find ";
inline constexpr const char kTextEditSettings[] = "Edit ";
inline constexpr const char kTextLookElsewhere[] = ".DEF to make Scrivlet look for something else.";
// The DOS build's string file or its index fails: the line that says how
// (kTextCouldNotFind or kTextCouldNotWriteTo and the path; the string
// file's path and kTextTooLargeToIndex; the string file's path,
// kTextHoldsNoString and the number; the index's path, kTextDoesNotMatch and
// the string file's path), then kTextProgramAborted.  kTextIndexing stands
// on the screen while the index is made.
inline constexpr const char kTextCouldNotWriteTo[] = "Could not write to ";
inline constexpr const char kTextTooLargeToIndex[] = " is too large to index (64K at most)";
inline constexpr const char kTextHoldsNoString[] = " holds no string ";
inline constexpr const char kTextDoesNotMatch[] = " does not match ";
inline constexpr const char kTextProgramAborted[] = "Program aborted.";
inline constexpr const char kTextIndexing[] = "Indexing... Please Wait...";
// The message file named on the command line can't be a file: the name
// goes before kTextInvalidPath.  One that is there but can't be read:
// kTextUnreadable, the name in double quotes and a full stop, then the two
// lines of advice.
inline constexpr const char kTextInvalidPath[] = " is not a valid filename, Check the command line!";
inline constexpr const char kTextAccessDenied[] = "Access was denied by DOS.  Check your command line to make";
inline constexpr const char kTextFirstParameter[] = "sure %1 is the first parameter.";
// In front of the progress bar while the message loads.
inline constexpr const char kTextLoading[] = CC "5Loading message " CC "2";
inline constexpr const char kTextFossilFailed[] = "Fossil Driver failed initialization.";
// The port's number.
inline constexpr const char kFormatComPortFailed[] = "Could not open COM%d.";
// A COM port that can't be a caller's at all: the port's number, what names
// it (the variable's value or the system's device) and the variable.
inline constexpr const char kFormatComPortNoPort[] =
    "COM%d (%s) is no serial port, pseudo-terminal or connected socket; set %s to one.";
inline constexpr const char kTextNoTerminalNoPort[] =
    "Scrivlet: no terminal and no caller port (see COMPORT and SCRIVLET_COM<n>).";
// The DOS build's setup menu: its last item, and its question with the
// letters or digits the answer may be.
inline constexpr const char kTextQuit[] = CC "1Q" CC "0>Quit";
inline constexpr const char kFormatChoice[] = CC "2Choice > [" CC "1%s" CC "2] " CC "1";
inline constexpr const char kTextRowsHigh[] = " rows high.";
// The DOS build's tagline menu: each tagline's heading is kTextTaglineNumber
// and its number in words.
inline constexpr const char kTextTaglineNumber[] = CC "5Tagline number " CC "2";
inline constexpr const char* const kTextNumberWords[] = {"one:", "two:", "three:"};
// The digit of the tagline erased.
inline constexpr const char kFormatTaglineErased[] = CC "5Tagline %d erased";
// Whether the caller's record in the tagline store was written.
inline constexpr const char kTextRecordSaved[] = CC "5Saved.";
inline constexpr const char kTextRecordNotSaved[] = CC "2Not Saved.";
// The label on the top row of the DOS build's split chat.
inline constexpr const char kTextChatMode[] = "Chat mode:";
// Shown on the local screen while a command batch runs.
inline constexpr const char kSwapping[] = "Swapping....\r\n";
// Shown on the local screen alone while a saved message's taglines are
// written: the caller's own tagline, then the board's.
inline constexpr const char kTextWritingPersonalTagline[] = CC "2Writing Personal Tag Line... " CC "0";
inline constexpr const char kTextWritingBoardTagline[] = CC "5Writing BBS tagline... " CC "0";

// The header's title and destination guessed from the board's screen when
// no EDITOR.INF tells them: kTextEmailing goes before the addressee's name;
// kTextCantTell stands for what a board's screen does not show.
inline constexpr const char kTextEmailing[] = "E-mailing ";
inline constexpr const char kTextMultiMail[] = "Multi-Mail";
inline constexpr const char kTextTextFile[] = "Text File";
inline constexpr const char kTextMessageBase[] = "Message Base";
inline constexpr const char kTextCantTell[] = "Can't Tell";
