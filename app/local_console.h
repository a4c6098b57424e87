// The local console as the decoder and the screen model see it: its keys as
// console input and its block output as the screen's console side.
#pragma once

#include <vector>

#include "link/console.h"
#include "term/decoder.h"
#include "term/screen.h"

class LocalConsole final : public ConsoleInput {
public:
    explicit LocalConsole(Console& console) : console_(console) {}

    int read_keys(unsigned char* buffer, int size, MouseClick& click) override;
    int modifier_state() override { return console_.modifier_state(); }

    // A ConsoleShow for screen_set_console, with the LocalConsole as context.
    static void show(const Cell* cells, int width, int height, int col, int row, bool block, void* context);

    Console& console() { return console_; }

private:
    Console& console_;
    std::vector<ConsoleCell> scratch_;
};
