// What the locale's environment says, the same on every system.
#include "platform/platform.h"

bool locale_is_utf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = get_env(name);
        if (!value || !*value) continue;
        // "UTF-8" or "UTF8" in any case, anywhere in the first one set.
        for (const char* p = value; *p; ++p) {
            if ((p[0] == 'U' || p[0] == 'u') && (p[1] == 'T' || p[1] == 't') && (p[2] == 'F' || p[2] == 'f')) {
                const char* digits = p[3] == '-' ? p + 4 : p + 3;
                if (digits[0] == '8') return true;
            }
        }
        return false;
    }
    return false;
}
