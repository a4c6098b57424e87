/*
 * Passes keys and mouse clicks from the console to the decoder, and screen cells back to the
 * console, converting between their types.
 */
#include "app/local_console.h"

int LocalConsole::read_keys(unsigned char* buffer, int size, MouseClick& click) {
    ConsoleClick seen;
    int count = console_.read_keys(buffer, size, seen);
    // Without a click the caller's struct is left untouched, not cleared.
    if (seen.clicked) {
        click.clicked = true;
        click.column = seen.column;
        click.row = seen.row;
    }
    return count;
}

void LocalConsole::show(const Cell* cells, int width, int height, int col, int row, bool block, void* context) {
    auto* self = static_cast<LocalConsole*>(context);
    if (!self || !cells || width <= 0 || height <= 0) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Kept between calls so its memory can be reused.
    self->scratch_.resize(count);
    for (size_t i = 0; i < count; ++i) self->scratch_[i] = ConsoleCell{cells[i].ch, cells[i].attr};
    self->console_.console_write_cells(self->scratch_.data(), width, height, col, row, block);
}
