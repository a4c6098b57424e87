/*
 * Translates function codes to names and back through the same numbered strings, with old
 * spellings swapped for current ones before the search.
 */
#include "config/functions.h"

#include "util/text.h"
#include "config/strings.h"

namespace {

// Spellings that older key files use, and the names they stand for.
struct Alias {
    const char* written;
    const char* meant;
};
constexpr Alias kAliases[] = {
    {"INSERT BLANK LINE", "INSERT BLANK LINE BEFORE"},
    {"DETETE CHARACTER", "DELETE CHARACTER"},
    {"CURSOR TOP OF DOC", "CURSOR TOP OF DOCUMENT"},
    {"CURSOR BOTTOM OF DOC", "CURSOR BOTTOM OF DOCUMENT"},
};

}  // namespace

const char* function_name(int code) {
    if (code < 0 || code >= kFunctionCount) return "";
    return builtin_string(code);
}

int function_code_by_name(const char* name) {
    if (!name) return -1;
    char wanted[80];
    // The copy is cut before it is trimmed, so leading blanks use up some of the 79 characters.
    copy_text(wanted, name, static_cast<int>(sizeof wanted));
    trim_blanks(wanted);
    const char* lookup = wanted;
    for (const Alias& alias : kAliases) {
        if (compare_nocase(wanted, alias.written) == 0) {
            lookup = alias.meant;
            break;
        }
    }
    // Starting at 3 keeps NONE and the two starred insert functions from being found by name.
    for (int code = kFirstBindableFunction; code <= kLastBindableFunction; ++code) {
        if (compare_nocase(lookup, builtin_string(code)) == 0) return code;
    }
    return -1;
}
