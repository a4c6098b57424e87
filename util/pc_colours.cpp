/*
 * Turns a PC attribute into a terminal sequence, starting from a reset so that earlier brightness
 * or blinking ends: 0x1E gives ESC[0;1;33;44m, without a NUL.
 */
#include "util/pc_colours.h"

int attribute_sequence(uint8_t attr, char* out) {
    int n = 0;
    out[n++] = '\x1b';
    out[n++] = '[';
    out[n++] = '0';
    if (attr & 0x08) {
        out[n++] = ';';
        out[n++] = '1';
    }
    if (attr & 0x80) {
        out[n++] = ';';
        out[n++] = '5';
    }
    out[n++] = ';';
    out[n++] = '3';
    out[n++] = kPcAnsiDigits[attr & 7];
    out[n++] = ';';
    out[n++] = '4';
    out[n++] = kPcAnsiDigits[(attr >> 4) & 7];
    out[n++] = 'm';
    return n;
}
