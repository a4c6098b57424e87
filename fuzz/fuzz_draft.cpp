// Any bytes as a caller's draft file: the reader must neither crash nor
// leak; a draft it takes must survive a write and a second read unchanged,
// and resuming it must keep the document within its line limit and every
// line within the document's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/drafts.h"
#include "config/draft_file.h"
#include "core/line_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Draft first;
    if (!draft_parse(std::string_view(reinterpret_cast<const char*>(data), size), first)) return 0;
    for (const DraftLine& line : first.lines) {
        if (line.text.size() > kDraftLineMax || line.colours.size() != line.text.size()) std::abort();
    }
    Draft second;
    if (!draft_parse(draft_render(first), second) || !(second == first)) std::abort();

    // A DOS-sized document holding a quoted line from the board and the
    // empty line the caller starts on.
    Document doc;
    doc.line_width = 40;
    doc.max_length = 81;
    for (char c : std::string_view("> quoted")) doc.type_character(c);
    doc.insert_line(1, new_line());
    constexpr int kMaxLines = 25;
    const uint64_t board = size % 2 == 0 ? first.board : first.board + 1;
    draft_resume(doc, first, board, kMaxLines);
    if (doc.line_count() > kMaxLines) std::abort();
    for (int i = 0; i < doc.line_count(); ++i) {
        if (doc.line(i).length < 0 || doc.line(i).length > doc.line_limit()) std::abort();
    }
    if (doc.cursor_line < 0 || doc.cursor_line >= doc.line_count()) std::abort();
    return 0;
}
