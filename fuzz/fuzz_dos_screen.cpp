// Any bytes written to the DOS build's standard output, and through its
// colour layer: the local screen's ANSI driver and the layer must neither
// crash nor leave the screen, whatever sequences, parameters and colour
// codes come, split anywhere.  And pictures changed as the bytes say, one
// after another, brought to the local screen by the screen copy with and
// without the editing sequences: the screen must show each picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dos/local_screen.h"
#include "dos/output_chain.h"
#include "dos/screen_copy.h"
#include "term/screen.h"

namespace {

constexpr int kColumns = DosLocalScreen::kColumns;
constexpr int kRows = 25;

// Reads the bytes one at a time; 0 once they run out.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool left() const { return pos < size; }
    int next() { return pos < size ? data[pos++] : 0; }
};

// One change of the picture, of the kinds editing makes: text written in
// one colour, a row's cells shifted sideways, rows moved, a stretch blanked.
void change(std::vector<Cell>& picture, Bytes& in) {
    static constexpr uint8_t kAttributes[] = {0x07, 0x0B, 0x1F, 0x70, 0x0A, 0x8C};
    const int kind = in.next() % 4;
    const int row = in.next() % kRows;
    const int col = in.next() % kColumns;
    const int count = in.next() % 24;
    Cell* cells = &picture[static_cast<size_t>(row) * kColumns];
    switch (kind) {
    case 0: {
        const uint8_t attr = kAttributes[in.next() % sizeof kAttributes];
        for (int i = 0; i < count && col + i < kColumns; ++i) {
            // Mostly letters, so that rows repeat and shift into place.
            const int b = in.next();
            cells[col + i] = Cell{static_cast<unsigned char>(b < 200 ? 'a' + b % 4 : b), attr};
        }
        break;
    }
    case 1: {
        const int by = std::min(count, kColumns - col);
        if (in.next() % 2 == 0) {
            std::rotate(cells + col, cells + kColumns - by, cells + kColumns);
            std::fill_n(cells + col, by, kBlankCell);
        } else {
            std::rotate(cells + col, cells + col + by, cells + kColumns);
            std::fill(cells + kColumns - by, cells + kColumns, kBlankCell);
        }
        break;
    }
    case 2: {
        const int last = std::min(row + count, kRows - 1);
        const int by = 1 + in.next() % 3;
        if (last - row + 1 > by) {
            auto top = picture.begin() + static_cast<std::ptrdiff_t>(row) * kColumns;
            auto end = picture.begin() + static_cast<std::ptrdiff_t>(last + 1) * kColumns;
            std::rotate(top, top + static_cast<std::ptrdiff_t>(by) * kColumns, end);
        }
        break;
    }
    default: std::fill_n(cells + col, std::min(count, kColumns - col), kBlankCell); break;
    }
}

// What the local screen must hold for the picture's cell.
Cell expected(const std::vector<Cell>& picture, int c, int r) {
    if (c == kColumns - 1 && r == kRows - 1) return kBlankCell; // never written
    Cell out = picture[static_cast<size_t>(r) * kColumns + static_cast<size_t>(c)];
    const unsigned char code = dos_code_for_attribute(out.attr);
    if (code != 0) out.attr = dos_colour_map()[code];
    if (out.ch < 0x20) out.ch = static_cast<unsigned char>(out.ch + 0x40);
    if (out.ch == 0x7F) out.ch = '?';
    return out;
}

void pictures(const uint8_t* data, size_t size, bool extensions) {
    DosLocalScreen local(kRows);
    DosOutputChain chain(DosDevice::none, local, nullptr);
    DosColourLayer layer(chain, kRows, false, false);
    DosScreenCopy copy;
    copy.set_extensions(extensions);
    std::vector<Cell> picture(static_cast<size_t>(kColumns) * kRows, kBlankCell);
    Bytes in{data, size};
    for (int round = 0; round < 8 && in.left(); ++round) {
        for (int changes = 1 + in.next() % 4; changes > 0; --changes) change(picture, in);
        const int col = in.next() % kColumns;
        const int row = in.next() % kRows;
        if (in.next() % 16 == 0) copy.forget();
        copy.update(picture.data(), kColumns, kRows, col, row, layer);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const Cell want = expected(picture, c, r);
                const ConsoleCell& shown = local.cell(c, r);
                if (shown.ch != want.ch || shown.attr != want.attr) std::abort();
            }
        }
        if (local.cursor_column() != col || local.cursor_row() != row) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int rows = 25 + data[0] % 36;
    const size_t cut = data[1] % (size - 1);
    std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    DosLocalScreen screen(rows);
    screen.feed(bytes.substr(0, cut));
    screen.feed(bytes.substr(cut));
    if (screen.cursor_row() < 0 || screen.cursor_row() >= screen.rows()) std::abort();
    if (screen.cursor_column() < 0 || screen.cursor_column() > DosLocalScreen::kColumns) std::abort();
    if (screen.cells().size() != static_cast<size_t>(screen.rows()) * DosLocalScreen::kColumns) std::abort();

    // The same bytes as the editor's own text, in each mode of the layer.
    for (int mode = 0; mode < 3; ++mode) {
        DosLocalScreen local(rows);
        DosOutputChain chain(mode == 0 ? DosDevice::direct_video : DosDevice::none, local, nullptr);
        DosColourLayer layer(chain, rows, mode == 0, mode == 2);
        layer.write(bytes.substr(0, cut));
        layer.write(bytes.substr(cut));
        layer.write("\r");
        if (layer.column() < 1 || layer.column() > DosColourLayer::kWidth) std::abort();
        if (layer.row() < 1 || layer.row() > rows) std::abort();
        if (local.cursor_row() < 0 || local.cursor_row() >= rows) std::abort();
    }

    pictures(data, size, false);
    pictures(data, size, true);
    return 0;
}
