// The local console on Windows, as the terminal the layers above drive.
#include "platform/terminal.h"

#include "platform/console_win32.h"

namespace {

Win32Console* console_of(void* system) { return static_cast<Win32Console*>(system); }

} // namespace

bool TerminalDevice::open() {
    if (fd_ != kNoHandle) return true;
    auto* console = new Win32Console;
    if (!console->open()) {
        delete console;
        return false;
    }
    system_ = console;
    fd_ = reinterpret_cast<IoHandle>(console->input());
    modes_saved_ = true;
    return true;
}

void TerminalDevice::close() {
    if (fd_ == kNoHandle) return;
    Win32Console* console = console_of(system_);
    console->close();
    delete console;
    system_ = nullptr;
    fd_ = kNoHandle;
    modes_saved_ = false;
}

// The console's cells and key events are UTF-16: the text the layers above
// write is taken as UTF-8 and typed characters are given to them so, in
// every environment (LANG means nothing to the console).
bool TerminalDevice::utf8() const { return true; }

bool TerminalDevice::set_raw() { return fd_ != kNoHandle && console_of(system_)->set_raw(); }

bool TerminalDevice::restore_modes() { return fd_ != kNoHandle && console_of(system_)->restore_modes(); }

bool TerminalDevice::window_size(int& columns, int& rows) {
    return fd_ != kNoHandle && console_of(system_)->window_size(columns, rows);
}

bool TerminalDevice::resized() { return fd_ != kNoHandle && console_of(system_)->resized(); }

bool TerminalDevice::write_all(const void* data, size_t length) {
    return fd_ != kNoHandle && console_of(system_)->write(data, length);
}

long TerminalDevice::read_some(void* buffer, size_t size) {
    return fd_ != kNoHandle ? console_of(system_)->read(buffer, size) : -1;
}

void TerminalDevice::discard_input() {
    if (fd_ != kNoHandle) console_of(system_)->discard_input();
}

int TerminalDevice::wait_input(int ms) { return fd_ != kNoHandle ? console_of(system_)->wait_input(ms) : 0; }

// A Windows console has no foreground process group to hand back.
bool TerminalDevice::is_foreground() { return fd_ != kNoHandle; }

void TerminalDevice::take_foreground() {}
