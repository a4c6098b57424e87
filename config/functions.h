// The editor functions: the numbered operations that key bindings name and
// the command loop carries out.  Code n is named by numbered string n.
#pragma once

#include <cstdint>

enum EditorFunction : int32_t {
    FN_NONE = 0,  // "NONE"
    FN_INSERT_CHAR = 1,  // "*INSERT CHAR*"
    FN_INSERT_MCI = 2,  // "*INSERT MCI*"
    FN_CURSOR_UP = 3,  // "CURSOR UP"
    FN_CURSOR_DOWN = 4,  // "CURSOR DOWN"
    FN_CURSOR_LEFT = 5,  // "CURSOR LEFT"
    FN_CURSOR_RIGHT = 6,  // "CURSOR RIGHT"
    FN_CURSOR_WORD_LEFT = 7,  // "CURSOR WORD LEFT"
    FN_CURSOR_WORD_RIGHT = 8,  // "CURSOR WORD RIGHT"
    FN_CURSOR_TOP_OF_PAGE = 9,  // "CURSOR TOP OF PAGE"
    FN_CURSOR_BOTTOM_OF_PAGE = 10,  // "CURSOR BOTTOM OF PAGE"
    FN_CURSOR_START_OF_LINE = 11,  // "CURSOR START OF LINE"
    FN_CURSOR_END_OF_LINE = 12,  // "CURSOR END OF LINE"
    FN_CURSOR_TOP_OF_DOCUMENT = 13,  // "CURSOR TOP OF DOCUMENT"
    FN_CURSOR_BOTTOM_OF_DOCUMENT = 14,  // "CURSOR BOTTOM OF DOCUMENT"
    FN_CURSOR_PAGE_UP = 15,  // "CURSOR PAGE UP"
    FN_CURSOR_PAGE_DOWN = 16,  // "CURSOR PAGE DOWN"
    FN_CURSOR_JUMP = 17,  // "CURSOR JUMP"
    FN_BACKSPACE = 18,  // "BACKSPACE"
    FN_DELETE_CHARACTER = 19,  // "DELETE CHARACTER"
    FN_DELETE_LINE = 20,  // "DELETE LINE"
    FN_DELETE_TO_START_OF_LINE = 21,  // "DELETE TO START OF LINE"
    FN_DELETE_TO_END_OF_LINE = 22,  // "DELETE TO END OF LINE"
    FN_ERASE_WORD_LEFT = 23,  // "ERASE WORD LEFT"
    FN_ERASE_WORD_RIGHT = 24,  // "ERASE WORD RIGHT"
    FN_INSERT_LITERAL = 25,  // "INSERT LITERAL"
    FN_TAB = 26,  // "TAB"
    FN_INSERT_BLANK_LINE_BEFORE = 27,  // "INSERT BLANK LINE BEFORE"
    FN_INSERT_BLANK_LINE_AFTER = 28,  // "INSERT BLANK LINE AFTER"
    FN_ENTER = 29,  // "ENTER"
    FN_CENTER_LINE = 30,  // "CENTER LINE"
    FN_INSERT_FILE = 31,  // "INSERT FILE"
    FN_TOGGLE_INSERT_STATE = 32,  // "TOGGLE INSERT STATE"
    FN_FIND_AND_REPLACE = 33,  // "FIND AND REPLACE"
    FN_MARK_BLOCK_START = 34,  // "MARK BLOCK START"
    FN_MARK_BLOCK_END = 35,  // "MARK BLOCK END"
    FN_DELETE_BLOCK = 36,  // "DELETE BLOCK"
    FN_MOVE_BLOCK = 37,  // "MOVE BLOCK"
    FN_COPY_BLOCK = 38,  // "COPY BLOCK"
    FN_SHOW_BLOCK_STATUS = 39,  // "SHOW BLOCK STATUS"
    FN_SAVE_BLOCK = 40,  // "SAVE BLOCK"
    FN_REPEAT_LAST_SEARCH = 41,  // "REPEAT LAST SEARCH"
    FN_REDISPLAY_SCREEN = 42,  // "REDISPLAY SCREEN"
    FN_TOGGLE_TOP_OF_SCREEN = 43,  // "TOGGLE TOP OF SCREEN"
    FN_DISPLAY_ALTERNATE_SCREEN = 44,  // "DISPLAY ALTERNATE SCREEN"
    FN_HELP = 45,  // "HELP"
    FN_FIND = 46,  // "FIND"
    FN_TOGGLE_DISPLAY_OF_CURSOR_POSITION = 47,  // "TOGGLE DISPLAY OF CURSOR POSITION"
    FN_QUIET_EXIT_AND_SAVE = 48,  // "QUIET EXIT AND SAVE"
    FN_ABORT_DOCUMENT = 49,  // "ABORT DOCUMENT"
    FN_EXIT_AND_SAVE = 50,  // "EXIT AND SAVE"
    FN_NORMAL_EXIT = 51,  // "NORMAL EXIT"
    FN_SAVE_ANONYMOUSLY = 52,  // "SAVE ANONYMOUSLY"
    FN_SAVE_NON_ANONYMOUSLY = 53,  // "SAVE NON-ANONYMOUSLY"
    FN_SAVE_AND_CONTINUE = 54,  // "SAVE AND CONTINUE"
    FN_MOUSE = 55,  // "*MOUSE"
    FN_VANTOR_COLOR_PREFIX = 56,  // "VANTOR COLOR PREFIX"
    FN_VANTOR_MACRO_1 = 57,  // "VANTOR MACRO 1"
    FN_VANTOR_MACRO_2 = 58,  // "VANTOR MACRO 2"
    FN_VANTOR_MACRO_3 = 59,  // "VANTOR MACRO 3"
    FN_NON_DESTRUCTIVE_BACKSPACE = 60,  // "NON-DESTRUCTIVE BACKSPACE"
    FN_INVOKE_QUOTER = 61,  // "INVOKE QUOTER"
    FN_SAVE_AS = 62,  // "SAVE AS"

    // Codes the key decoder produces that no key binding can name.
    KEY_LOST = 200,     // the caller link was lost
    KEY_TIMEOUT = 201,  // the caller was idle for the abort time
    KEY_CTRL_Z = 202,   // Ctrl-Z while the decoder watches for an end mark
};

// Codes 0..62 are editor functions; 3..62 may be bound by name.
constexpr int kFunctionCount = 63;
constexpr int kFirstBindableFunction = 3;
constexpr int kLastBindableFunction = 62;

// The name of a function code ("CURSOR UP"); "" for a code outside 0..62.
const char* function_name(int code);

// The function a key file heading names, compared without regard to ASCII
// case after leading blanks and tabs and trailing blanks, tabs, CR and LF
// are removed (at most 79 characters of the name count).  Four old spellings
// are accepted too.  Returns 3..62, or -1 when no bindable function has that
// name.
int function_code_by_name(const char* name);
