// The process's controlling terminal, for the sysop's local console: opening
// it, its modes, its size and raw byte transfers.  The console's own rules
// (what it draws, how keys are read) live in link/; this header only reaches
// the system.
#pragma once

#include <cstddef>

#include "platform/handle.h"

class TerminalDevice {
public:
    TerminalDevice() = default;
    ~TerminalDevice() { close(); }
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Opens the controlling terminal (close-on-exec), also when the standard
    // streams go elsewhere, remembers its modes and starts watching for window
    // size changes.  false when the process has no terminal.
    bool open();
    // Puts the remembered modes back and closes the terminal.
    void close();
    bool is_open() const { return fd_ != kNoHandle; }
    // The terminal's input, to wait on beside the caller's link.
    IoHandle fd() const { return fd_; }

    // Raw mode: no line editing, no echo, no signal keys (Ctrl-C arrives as
    // a key), no flow control, no output processing, reads that never wait.
    bool set_raw();
    // The modes found at open, set again at once.  Safe in a signal handler:
    // only tcsetattr on data saved at open.
    bool restore_modes();

    // Whether text for the terminal, and the characters typed at it, are
    // UTF-8: as the locale's environment says where the terminal is a byte
    // stream; always where the system's console is driven through its own
    // wide-character interface, which shows every character whatever the
    // environment says.
    bool utf8() const;

    // Columns and rows of the window; false when they can't be read.
    bool window_size(int& columns, int& rows);
    // True once for every window size change since the last call.
    bool resized();

    // Writes every byte unless the terminal fails.  Safe in a signal handler.
    bool write_all(const void* data, size_t length);
    // Takes what has arrived without waiting: count, 0 none, -1 failed or
    // hung up.
    long read_some(void* buffer, size_t size);
    // Throws away keys typed but not yet read.
    void discard_input();
    // Waits at most ms for input: 1 ready (or the terminal failed, which
    // the read then tells), 0 not, or a stop was asked for (see
    // platform_stop_requested).
    int wait_input(int ms);

    // Whether the process's group is the terminal's foreground group.
    bool is_foreground();
    // Makes the process's group the terminal's foreground again (after a
    // command that took the terminal for its own job control).
    void take_foreground();

private:
    static constexpr size_t kModesSize = 128;
    IoHandle fd_ = kNoHandle;
    bool modes_saved_ = false;
    alignas(8) unsigned char saved_modes_[kModesSize] = {};
    unsigned long resize_seen_ = 0;
    bool handler_installed_ = false;
    alignas(8) unsigned char saved_action_[256] = {};
    // What a system whose terminal is no byte stream keeps of the open one.
    void* system_ = nullptr;
};
