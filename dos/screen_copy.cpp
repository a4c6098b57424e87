#include "dos/screen_copy.h"

#include <algorithm>
#include <string>

#include "dos/output_chain.h"
#include "term/colour.h"

namespace {

int row_length(const Cell* cells, int width) {
    int length = width;
    while (length > 0 && cells[length - 1] == kBlankCell) --length;
    return length;
}

} // namespace

unsigned char dos_code_for_attribute(uint8_t attr) {
    static const char kCodes[] = "0123456789ABCDEF";
    for (const char* c = kCodes; *c != '\0'; ++c)
        if (code_to_attribute(static_cast<unsigned char>(*c)) == attr) return static_cast<unsigned char>(*c);
    return 0;
}

void DosScreenCopy::forget() {
    // A row believed full of marks differs from every row, an empty one too.
    std::fill(copy_.begin(), copy_.end(), Cell{0, 0});
    std::fill(lengths_.begin(), lengths_.end(), width_);
}

void DosScreenCopy::write_row(int row, const Cell* cells, int length, DosColourLayer& layer) {
    Cell* shown = &copy_[static_cast<size_t>(row) * static_cast<size_t>(width_)];
    int& shown_length = lengths_[static_cast<size_t>(row)];
    const int span = std::max(length, shown_length);
    int first = 0;
    while (first < span && cells[first] == shown[first]) ++first;
    if (first == span) return;

    layer.move_to(std::min(first, length) + 1, row + 1);
    std::string run;
    for (int i = first; i < length; ++i) {
        const Cell cell = cells[i];
        const unsigned char code = dos_code_for_attribute(cell.attr);
        const bool differs = code != 0 ? layer.colour() != code : layer.colour() != 0 || layer.attribute() != cell.attr;
        if (differs) {
            layer.write(run);
            run.clear();
            if (code != 0) {
                layer.set_colour(code);
            } else {
                layer.set_attribute(cell.attr);
            }
        }
        // A control byte would act on the stream: it shows as its letter.
        unsigned char ch = cell.ch;
        if (ch < 0x20) ch = static_cast<unsigned char>(ch + 0x40);
        run += static_cast<char>(ch);
    }
    layer.write(run);
    if (length < shown_length) {
        if (layer.colour() != '0') layer.set_colour('0');
        layer.clear_to_end_of_line();
    }
    std::copy_n(cells, width_, shown);
    shown_length = length;
}

void DosScreenCopy::update(const Cell* cells, int width, int height, int col, int row, DosColourLayer& layer) {
    const int columns = std::min(width, DosColourLayer::kWidth);
    if (columns != width_ || height != height_) {
        width_ = columns;
        height_ = height;
        copy_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kBlankCell);
        lengths_.assign(static_cast<size_t>(height_), 0);
        // A new size starts on a cleared screen.
        layer.set_colour('0');
        layer.clear_screen();
    }
    std::vector<Cell> row_cells(static_cast<size_t>(width_));
    for (int r = 0; r < height_; ++r) {
        std::copy_n(cells + static_cast<size_t>(r) * static_cast<size_t>(width), width_, row_cells.begin());
        int length = row_length(row_cells.data(), width_);
        // The bottom-right cell is never written: a DOS screen scrolls when
        // its last cell is.
        if (r == height_ - 1 && width_ == DosColourLayer::kWidth) length = std::min(length, width_ - 1);
        write_row(r, row_cells.data(), length, layer);
    }
    layer.move_to(std::clamp(col, 0, width_ - 1) + 1, std::clamp(row, 0, height_ - 1) + 1);
}
