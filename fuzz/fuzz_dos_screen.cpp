// Any bytes written to the DOS build's standard output, and through its
// colour layer: the local screen's ANSI driver and the layer must neither
// crash nor leave the screen, whatever sequences, parameters and colour
// codes come, split anywhere.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dos/local_screen.h"
#include "dos/output_chain.h"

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
    return 0;
}
