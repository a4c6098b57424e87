/*
 * Turns pictures and loose text into one stream that passes through layer_ and chain_, and paints
 * the resulting local screen on the terminal. For pictures, copy_ remembers what the stream has
 * drawn so that only differences need sending; text written around it makes that memory stale.
 * Sysop notices and bottom notes go to local_ alone, outside the stream.
 */
#include "dos/display.h"

#include <algorithm>

#include "link/console.h"
#include "platform/platform.h"

namespace {

// However many bells were rung at once, the terminal sounds a few.
constexpr int kMostBellsAtOnce = 3;

} // namespace

// chain_ holds on to local_ and layer_ to chain_, so the three members must stay declared in this
// order, which is the order they are built in.
DosDisplay::DosDisplay(DosDevice device, Link* link, int rows, bool pass_through)
    : local_(rows), chain_(device, local_, link),
      layer_(chain_, local_.rows(), device == DosDevice::direct_video, pass_through && device != DosDevice::direct_video) {}

void DosDisplay::show(const Cell* cells, int width, int height, int col, int row, bool, void* display) {
    static_cast<DosDisplay*>(display)->show(cells, width, height, col, row);
}

void DosDisplay::show(const Cell* cells, int width, int height, int col, int row) {
    if (screen_ != nullptr && !screen_->remote_known) {
        copy_.forget();
        screen_->remote_known = true;
    }
    copy_.update(cells, width, std::min(height, local_.rows()), col, row, layer_);
    chain_.flush();
    // Comes after the stream has drawn the picture, which could otherwise overwrite the note, and
    // before draw_local, so that both reach the terminal together.
    write_bottom_note(cells, width, std::min(height, local_.rows()));
    draw_local();
}

void DosDisplay::write_bottom_note(const Cell* cells, int width, int height) {
    if (!bottom_note_ || height <= 0 || width <= 0) return;
    constexpr uint8_t kNoteAttribute = 0x07;
    if (noted_) {
        // The stream brought the row to the picture as far as it knows the
        // row, and a note it does not know of may have moved with the row's
        // text: every cell the picture leaves blank is blanked.
        const bool in_picture = note_row_ < height;
        const Cell* shown = cells + static_cast<size_t>(note_row_) * static_cast<size_t>(width);
        for (int c = 0; c < DosLocalScreen::kColumns; ++c) {
            if (!in_picture || c >= width || shown[c] == kBlankCell) local_.put(c, note_row_, ' ', kNoteAttribute);
        }
        noted_ = false;
    }
    const int row = height - 1;
    int column = 0;
    const std::string note = bottom_note_(cells + static_cast<size_t>(row) * static_cast<size_t>(width), width, column);
    if (note.empty() || column < 0 || column >= DosLocalScreen::kColumns) return;
    const int end = std::min(column + static_cast<int>(note.size()), DosLocalScreen::kColumns);
    for (int c = column; c < end; ++c)
        local_.put(c, row, static_cast<unsigned char>(note[static_cast<size_t>(c - column)]), kNoteAttribute);
    note_row_ = row;
    noted_ = true;
}

void DosDisplay::write(std::string_view text) {
    layer_.write(text);
    chain_.flush();
    // copy_ has not seen this text, so comparing the next picture with it could leave parts of the
    // text standing.
    copy_.forget();
    draw_local();
}

void DosDisplay::write_local(std::string_view text) {
    const int column = local_.cursor_column();
    const int row = local_.cursor_row();
    const uint8_t attr = local_.attribute();
    // A separate chain without a link keeps the text from the caller, and a separate layer leaves
    // the colour state of layer_ untouched. Restoring local_'s cursor and attribute below keeps it
    // in step with that state.
    DosOutputChain direct(DosDevice::direct_video, local_, nullptr);
    DosColourLayer layer(direct, local_.rows(), true, false);
    layer.move_to(1, row + 1);
    layer.write(text);
    layer.clear_to_end_of_line();
    local_.set_cursor(column, row);
    local_.set_attribute(attr);
    draw_local();
}

void DosDisplay::bell(int count) {
    // A negative count would turn into a huge string length in the cast below.
    if (count <= 0) return;
    layer_.write(std::string(static_cast<size_t>(count), '\a'));
    chain_.flush();
    draw_local();
}

void DosDisplay::draw_local() {
    if (console_ == nullptr || !console_->active()) return;
    // With 7 new bells the terminal beeps 3 times; the next line counts all 7 as sounded, so the
    // other 4 are dropped, not put off.
    const int rung = std::min(local_.bells() - bells_sounded_, kMostBellsAtOnce);
    bells_sounded_ = local_.bells();
    for (int i = 0; i < rung; ++i) console_beep();
    const int col = std::min(local_.cursor_column(), DosLocalScreen::kColumns - 1);
    console_->console_write_cells(local_.cells().data(), DosLocalScreen::kColumns, local_.rows(), col,
                                  local_.cursor_row(), false);
}
