// Windows implementation of the local keyboard.
#include "platform/keyboard.h"

#include <windows.h>

#include "platform/console_win32.h"

int local_keyboard_read() {
    Win32Console console;
    if (!console.open()) {
        unsigned char key_byte = 0;
        DWORD got = 0;
        if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &key_byte, 1, &got, nullptr) || got != 1) return -1;
        return key_byte;
    }
    // Raw for one key, then the modes as they were.
    console.set_raw();
    int key = -1;
    for (;;) {
        unsigned char key_byte = 0;
        long n = console.read(&key_byte, 1);
        if (n < 0) break;
        if (n == 1) {
            key = key_byte;
            break;
        }
        console.wait_input(100);
    }
    console.restore_modes();
    console.close();
    return key;
}
