// The editor's built-in numbered texts as a string source, for the DOS parts
// when no string file is at hand (tests, fuzzing, the packer).
#pragma once

#include "config/strings.h"

class BuiltinStrings final : public StringSource {
public:
    const char* text(int number) override { return builtin_string(number); }
};
