/*
 * Implements the system clock by forwarding to the platform's tick and sleep.
 */
#include "util/clock.h"

#include "platform/platform.h"

uint32_t SystemClock::now_ms() { return tick_ms(); }
// Without the leading :: the method would call itself without end.
void SystemClock::sleep_ms(int ms) { ::sleep_ms(ms); }
