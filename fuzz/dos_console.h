// A DOS console for fuzz targets: swallows what is written, has no keys, and
// notes an ended program instead of ending the fuzzer.
#pragma once

#include <string_view>

#include "dos/console.h"

class QuietConsole final : public DosConsole {
public:
    void write(std::string_view) override {}
    int read_key() override { return -1; }
    void end_program(int code) override { ended = code; }
    int ended = -1;
};
