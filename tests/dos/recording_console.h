// A DOS console for tests: keeps what is written, hands out scripted keys,
// and records the exit code instead of ending the test program.
#pragma once

#include <string>
#include <string_view>

#include "dos/console.h"

class RecordingConsole final : public DosConsole {
public:
    explicit RecordingConsole(std::string keys = {}) : keys_(std::move(keys)) {}
    void write(std::string_view text) override { output += text; }
    int read_key() override {
        if (next_ >= keys_.size()) return -1;
        return static_cast<unsigned char>(keys_[next_++]);
    }
    void end_program(int code) override {
        if (exit_code < 0) exit_code = code;
    }

    std::string output;
    int exit_code = -1; // -1 while nothing ended the program

private:
    std::string keys_;
    size_t next_ = 0;
};
