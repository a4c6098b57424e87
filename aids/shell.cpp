/*
 * Lends the local console to a command and then brings the editor back, and plays macros by name.
 * shell_escape and the batch branch of run_macro both go through hand_over, which surrounds the
 * command with the notice to the caller, the redraw and the idle timer restart. Keystroke and
 * literal macros go to the decoder instead and need no console.
 */
#include "aids/shell.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/file.h"
#include "platform/process.h"
#include "util/files.h"

namespace {

bool caller_connected(const HandOver& h) { return h.link && h.link->remote_present() && !h.link->lost(); }

// Everything a hand-over does around the command itself.
void hand_over(HandOver& h, const char* command, const char* banner) {
    // Sent ahead of the command, because this function does nothing more for the caller until the
    // command returns.
    if (caller_connected(h)) h.link->send_raw(kShelledNotice);
    h.console->console_run_command(command, banner);
    if (h.screen) request_full_redraw(*h.screen);
    if (h.decoder) h.decoder->restart_idle_timer();
}

// The body's lines (each ended by CR LF, as the macro reader keeps them)
// with the interpreter's own line ends.
bool write_batch(const std::string& path, const std::string& body) {
    File file = File::create(path.c_str());
    if (!file) return false;
    std::string text = batch_prologue();
    const char* line_end = batch_line_end();
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        // Drops the CR of a pair, so DIR, CR, LF becomes DIR and one interpreter line end; a CR on
        // its own is kept.
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        if (c == '\n')
            text += line_end;
        else
            text += c;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // close() stands first so that the file is closed even after a short write.
    return file.close() && ok;
}

} // namespace

void shell_escape(HandOver& h, const char* command) {
    if (!h.console || !h.console->active()) return;
    hand_over(h, command, (!command || !command[0]) ? kShellBanner : nullptr);
}

int run_macro(HandOver& h, const Macros& macros, const char* name, bool local_key, const char* program_dir) {
    const LocalMacro* macro = macros.find(name);
    if (!macro) return kMacroUndefined;
    switch (macro->kind) {
    case kMacroKeystrokes:
    case kMacroLiteral:
        if (h.decoder)
            h.decoder->push_input(macro->text.data(), macro->length(), macro->kind == kMacroLiteral, local_key);
        return kMacroRan;
    case kMacroBatch:
        break;
    default:
        return kMacroUndefined;
    }
    // Tested before the console, so a key that isn't local gets kMacroRefused even where no
    // console is active.
    if (!local_key) return kMacroRefused;
    if (!h.console || !h.console->active()) return kMacroRan; // nothing to run it on
    const std::string path = join_path(program_dir, kMacroBatchName);
    char command[2048];
    if (!write_batch(path.c_str(), macro->text)) {
        // A failed write can leave part of a batch behind.
        remove_file(path.c_str());
        return kMacroNotWritten;
    }
    if (!batch_command(path.c_str(), command, sizeof command)) {
        remove_file(path.c_str());
        return kMacroRan;
    }
    hand_over(h, command, nullptr);
    remove_file(path.c_str());
    return kMacroRan;
}
