#include "config/macros.h"

#include <cstring>
#include <string_view>

#include "util/files.h"
#include "util/text.h"
#include "config/keynames.h"
#include "platform/file.h"

namespace {

bool is_mark(char c) { return c == ':' || c == '"' || c == ';'; }

MacroKind kind_of_mark(char c) {
    if (c == ':') return kMacroKeystrokes;
    if (c == '"') return kMacroLiteral;
    return kMacroBatch;
}

// Names that may open a macro: the board's three macro keys and every named
// key of codes 1..255.
bool is_macro_name(std::string_view name, const KeyNames& names) {
    if (name == "^A" || name == "^D" || name == "^F") return true;
    for (int code = 1; code < kKeyNameCodes; ++code) {
        const char* key = names.name(code);
        if (*key && name == key) return true;
    }
    return false;
}

}  // namespace

int Macros::load(const char* path, const KeyNames& names) {
    File file = File::open_read(path);
    if (!file) return -1;

    char buffer[512];
    bool inside = false;
    LocalMacro current{};
    int added = 0;
    while (read_text_line(file.get(), buffer, static_cast<int>(sizeof buffer)) >= 0) {
        // The file is text: a 0 byte ends the line.
        std::string_view line(buffer, std::strlen(buffer));
        if (!inside) {
            if (line.size() < 2 || line.size() > 4 || !is_mark(line.back())) continue;
            std::string_view name = line.substr(0, line.size() - 1);
            if (!is_macro_name(name, names)) continue;
            current = LocalMacro{};
            copy_text(current.name, name, static_cast<int>(sizeof current.name));
            current.kind = kind_of_mark(line.back());
            inside = true;
            continue;
        }
        // Any of the three marks closes the macro, whatever its kind.
        if (!line.empty() && is_mark(line.front()) && line.substr(1) == current.name) {
            macros_.push_back(std::move(current));
            ++added;
            inside = false;
            continue;
        }
        if (current.kind == kMacroBatch) {
            current.text.append(line);
            current.text.append("\r\n");
            continue;
        }
        // A leading "~" lets a line start with a mark; a trailing "~" joins
        // the line to the next without an Enter.
        if (!line.empty() && line.front() == '~') line.remove_prefix(1);
        if (!line.empty() && line.back() == '~') {
            line.remove_suffix(1);
            current.text.append(line);
        } else {
            current.text.append(line);
            current.text.push_back('\r');
        }
    }
    // A macro still open at the end of the file is dropped.
    return added;
}

const LocalMacro* Macros::find(const char* name) const {
    if (!name) return nullptr;
    for (const LocalMacro& macro : macros_) {
        if (std::strcmp(macro.name, name) == 0) return &macro;
    }
    return nullptr;
}
