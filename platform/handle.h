// The one type that names an open descriptor or handle of the system.
#pragma once

#include <cstdint>

// A descriptor or handle as the system knows it: a socket, a pipe, a serial
// device, a file, the console's input.  Nothing outside platform/ looks
// inside it.
using IoHandle = intptr_t;
constexpr IoHandle kNoHandle = -1;
