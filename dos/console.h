// The DOS program's local screen and keyboard, as its stored-file parts see
// them: text goes out, keys come in, and a fault that the DOS build treats as
// fatal ends the program.  The program hands in the real console; tests hand
// in one that records.
#pragma once

#include <string_view>

class DosConsole {
public:
    virtual ~DosConsole() = default;
    // Writes the bytes as they stand (line ends are written as CR LF by the
    // callers).
    virtual void write(std::string_view text) = 0;
    // Waits for one key; -1 when no key can come.
    virtual int read_key() = 0;
    // Ends the program with the exit code.  A console that does not end the
    // process (a test's) returns, and the caller then unwinds safely.
    virtual void end_program(int code) = 0;
};

// The program's console: standard output, the local keyboard, and a real
// exit.
class StdConsole final : public DosConsole {
public:
    void write(std::string_view text) override;
    int read_key() override;
    void end_program(int code) override;
};
