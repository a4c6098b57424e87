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

// One body line: a batch keeps its lines as they stand; keys and text take
// a leading "~", which lets a line start with a mark, and a trailing "~",
// which joins the line to the next without an Enter.
void append_body_line(LocalMacro& macro, std::string_view line) {
    if (macro.kind == kMacroBatch) {
        macro.text.append(line);
        macro.text.append("\r\n");
        return;
    }
    if (!line.empty() && line.front() == '~') line.remove_prefix(1);
    if (!line.empty() && line.back() == '~') {
        line.remove_suffix(1);
        macro.text.append(line);
    } else {
        macro.text.append(line);
        macro.text.push_back('\r');
    }
}

// A keystroke line as the DOS program hands it on: Ctrl-B opening the line
// stands for "/C:", Ctrl-C for Ctrl-P and Backspace for Ctrl-N.
std::string dos_keystroke_line(std::string_view line) {
    std::string out;
    if (!line.empty() && line.front() == 2) {
        out = "/C:";
        line.remove_prefix(1);
    }
    for (char c : line) out.push_back(c == 3 ? '\x10' : c == 8 ? '\x0e' : c);
    return out;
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
        append_body_line(current, line);
    }
    // A macro still open at the end of the file is dropped.
    return added;
}

bool macro_read_at_key(const char* path, const char* name, LocalMacro& out) {
    if (!name || !*name || std::strlen(name) >= sizeof out.name) return false;
    File file = File::open_read(path);
    if (!file) return false;
    const std::string_view key(name);
    char buffer[512];
    bool inside = false;
    LocalMacro current{};
    while (read_text_line(file.get(), buffer, static_cast<int>(sizeof buffer)) >= 0) {
        std::string_view line(buffer, std::strlen(buffer));
        if (!inside) {
            if (line.size() != key.size() + 1 || !is_mark(line.back()) || line.substr(0, key.size()) != key) continue;
            copy_text(current.name, key, static_cast<int>(sizeof current.name));
            current.kind = kind_of_mark(line.back());
            inside = true;
            continue;
        }
        // Only ":" and the name close it, so ";F1" may stand in a batch.
        if (line.size() == key.size() + 1 && line.front() == ':' && line.substr(1) == key) {
            out = std::move(current);
            return true;
        }
        if (current.kind == kMacroKeystrokes) {
            append_body_line(current, dos_keystroke_line(line));
        } else {
            append_body_line(current, line);
        }
    }
    // Not there, or still open at the end of the file.
    return false;
}

const LocalMacro* Macros::find(const char* name) const {
    if (!name) return nullptr;
    for (const LocalMacro& macro : macros_) {
        if (std::strcmp(macro.name, name) == 0) return &macro;
    }
    return nullptr;
}
