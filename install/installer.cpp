/*
 * Walks the sysop through an installation on a text screen, from checking the files in the current
 * directory to the closing advice. Installer::run calls the steps in a fixed order because each
 * leans on earlier answers: the board directory supplies the default for the installation
 * directory, and that is the root for the conversion and the copies. Steps draw into window_, and
 * the drawing reaches the terminal when it is rendered, which a waiting read_key does by itself. A
 * step that returns false ends the run through abort_installation, while a file that merely fails
 * to copy is reported and passed over.
 */
#include "install/installer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "install/editor_list.h"
#include "install/install_paths.h"
#include "install/tagline_convert.h"
#include "link/cp437.h"
#include "platform/file.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// The first and last bytes are raw window cells. A hex escape takes in every hex digit that
// follows it, so a title starting with a digit or a letter from A to F would need the string split
// after \xB5.
constexpr char kTitle[] = "\xB5Scrivlet Version 2.5A Installation Program\xC6";
constexpr unsigned char kBarEmpty = 176;
constexpr unsigned char kBarFull = 219;
// How long the rest of an escape sequence may take to arrive after ESC.
constexpr int kSequenceWaitMs = 50;

// Extended keys lose their 256 in the cast: kKeyHome, 327, becomes 71, which is 'G'. None of the
// extended keys defined in the header turns into Y, N, E or A, the letters the callers test for; a
// new key code must keep it so.
char upper(int key) { return static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key); }

// An answer of nothing but blanks comes out empty, which ask_install_directory then refuses.
std::string trim_trailing_blanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace

// The starting directory is taken once, here, and absolute later joins the sysop's relative
// answers to it. The terminal must already know whether it speaks UTF-8, since the window is built
// from that answer.
Installer::Installer(InstallTerminal& terminal)
    : terminal_(terminal), window_(terminal.utf8()), start_dir_(current_dir()) {}

// ---------------------------------------------------------------- screen

void Installer::show() {
    std::string out;
    window_.render(out);
    terminal_.write(out);
}

// The attribute goes back to kTextAttr afterwards, so code that writes to window_ directly, as
// note_record does, gets plain text without setting it.
void Installer::write(std::string_view text, uint8_t attr) {
    window_.set_attr(attr);
    // The window's cells are code page 437; the system's paths in the text
    // are UTF-8.
    window_.write(cp437_from_path(text));
    window_.set_attr(kTextAttr);
}

// Only the window changes here; the text appears at the next show or waiting read_key.
void Installer::line(std::string_view text, uint8_t attr) {
    write(text, attr);
    window_.new_line();
}

void Installer::error_line(std::string_view text) {
    terminal_.beep();
    line(text, kErrorAttr);
}

// Single source of input bytes for read_key. A byte pushed back by an earlier escape sequence is
// handed out first, whatever the timeout. kKeyNone marks the slot as empty, so only real bytes may
// be pushed back. Once the terminal is reported gone, gone_ stays set for the rest of the run.
int Installer::read_raw(int timeout_ms) {
    if (pushed_back_ != kKeyNone) {
        int key = pushed_back_;
        pushed_back_ = kKeyNone;
        return key;
    }
    int byte = terminal_.read_byte(timeout_ms);
    if (byte == kKeyGone) gone_ = true;
    return byte;
}

bool Installer::stopped() const { return gone_ || terminal_.stop_requested(); }

// Turns input bytes into one key. With wait it shows the window first and blocks until something
// arrives; without it, kKeyNone comes back at once when nothing is pending. Negative results,
// kKeyNone and kKeyGone, pass through unchanged, so callers must expect them.
int Installer::read_key(bool wait) {
    if (wait) show();
    int byte = read_raw(wait ? -1 : 0);
    if (byte < 0) return byte;
    switch (byte) {
    case 8:
    case 127: return 8; // Backspace, whichever byte the terminal sends
    case '\n': return 13;
    case 3: return kKeyEscape; // Ctrl-C: the way out, as Escape
    case 27: break;
    default: return byte;
    }
    // A lone Escape and the start of a cursor key both begin with byte 27, and only what follows
    // within the wait tells them apart. Escape and then 'x' gives kKeyEscape now and 'x' on the
    // next call.
    int next = read_raw(kSequenceWaitMs);
    if (next != '[' && next != 'O') {
        if (next >= 0) pushed_back_ = next;
        return kKeyEscape;
    }
    // A cursor or editing key: ESC [ parameters final, or ESC O final.
    int number = 0;
    // The limit of 16 bytes keeps an endless sequence from holding the loop. For ESC [ 3 ~ number
    // reaches 3 and the key is Delete. For ESC [ 1 ; 5 C the semicolon resets number, and the
    // final C gives the right arrow whatever the parameters were.
    for (int length = 0; length < 16; ++length) {
        int c = read_raw(kSequenceWaitMs);
        if (c < 0) return kKeyOther;
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
            continue;
        }
        if (c == ';') {
            number = 0;
            continue;
        }
        // Bytes outside the range of final characters are skipped, so the sequence is still
        // consumed up to its end and its tail is not taken for typed keys.
        if (c < 0x40 || c > 0x7E) continue;
        switch (c) {
        case 'C': return kKeyRight;
        case 'D': return kKeyLeft;
        case 'H': return kKeyHome;
        case 'F': return kKeyEnd;
        case '~':
            if (number == 1 || number == 7) return kKeyHome;
            if (number == 4 || number == 8) return kKeyEnd;
            if (number == 2) return kKeyInsert;
            if (number == 3) return kKeyDelete;
            return kKeyOther;
        default: return kKeyOther;
        }
    }
    return kKeyOther;
}

// Keys other than Y and N are ignored, Escape included. A lost terminal counts as No, which ends
// the loop; a caller that must tell this from a real No checks stopped afterwards.
bool Installer::ask_yes_no(std::string_view question) {
    write(question, kQuestionAttr);
    for (;;) {
        int key = read_key(true);
        if (key == kKeyGone) key = 'N';
        char c = upper(key);
        if (c == 'Y' || c == 'N') {
            line(c == 'Y' ? "Yes" : "No");
            show();
            return c == 'Y';
        }
    }
}

// Edits value in place on one row and returns true on Enter. On Escape or a lost terminal it
// returns false and leaves value as it was. An offered value longer than kLineEditMax is cut
// before editing. The insert mode is a member, so a toggle carries over to the next field.
bool Installer::line_edit(std::string& value) {
    // With fewer than nine cells left before the right edge the field moves to the start of the
    // next row. The row and width are fixed after that, and draw relies on them.
    const int start = window_.col() > TextWindow::kRight - 8 ? TextWindow::kLeft : window_.col();
    if (start != window_.col()) window_.new_line();
    const int row = window_.row();
    const size_t width = static_cast<size_t>(TextWindow::kRight - start + 1);
    std::string text = value.substr(0, kLineEditMax);
    size_t pos = text.size();
    size_t offset = 0;
    auto draw = [&](uint8_t value_attr) {
        // Keep the cursor inside the row: the text scrolls sideways.
        if (pos < offset) offset = pos;
        // With a width of 60, offset 0 and pos 60, offset becomes 1 and the cursor stands in the
        // last cell of the row.
        if (pos >= offset + width) offset = pos - width + 1;
        for (size_t i = 0; i < width; ++i) {
            size_t index = offset + i;
            bool in_text = index < text.size();
            window_.put_at(start + static_cast<int>(i), row, in_text ? static_cast<unsigned char>(text[index]) : ' ',
                           in_text ? value_attr : kTextAttr);
        }
        window_.move_to(start + static_cast<int>(pos - offset), row);
        window_.set_cursor_shape(insert_mode_ ? CursorShape::underline : CursorShape::block);
    };
    // The offered value is highlighted until the first key; the redraw after that key uses the
    // plain attribute.
    draw(text.empty() ? kTextAttr : kValueAttr);
    bool first = true;
    for (;;) {
        int key = read_key(true);
        if (key == kKeyGone) return false;
        if (first) {
            first = false;
            // Typing replaces the offered value; anything else edits it.
            if (key >= 32 && key <= 127) {
                text.clear();
                pos = 0;
            }
        }
        if (key >= 32 && key <= 127) {
            char c = static_cast<char>(key);
            // At the end of the text overtyping has nothing to replace, so the character is added
            // there in either mode. Once the text is full, an insertion is dropped and pos stays
            // put.
            if (insert_mode_ || pos == text.size()) {
                if (text.size() < kLineEditMax) text.insert(pos++, 1, c);
            } else {
                text[pos++] = c;
            }
        } else {
            switch (key) {
            case 13: value = text; return true;
            case kKeyEscape: return false;
            case 8:
                if (pos > 0) text.erase(--pos, 1);
                break;
            case kKeyDelete:
                if (pos < text.size()) text.erase(pos, 1);
                break;
            case kKeyLeft:
                if (pos > 0) --pos;
                break;
            case kKeyRight:
                if (pos < text.size()) ++pos;
                break;
            case kKeyHome: pos = 0; break;
            case kKeyEnd: pos = text.size(); break;
            case kKeyInsert: insert_mode_ = !insert_mode_; break;
            default: break;
            }
        }
        draw(kTextAttr);
    }
}

// ---------------------------------------------------------------- paths

// A path with a drive letter ("C:\\BBS") is as absolute as one from the root.
std::string Installer::absolute(const std::string& path) const {
    if (path.empty()) return path;
    return join_path(start_dir_.c_str(), path.c_str());
}

std::string Installer::default_board_directory() const {
    std::string root = file_system_root(start_dir_.empty() ? "." : start_dir_.c_str());
    // A board directory already there under another letter case is the
    // better guess.
    return resolve_nocase(join_dir(root, "VANTOR"));
}

// ---------------------------------------------------------------- steps

bool Installer::check_distribution() {
    bool missing = false;
    for (const char* name : kCheckList) {
        File file = File::open_read(name);
        if (!file) {
            error_line(std::string("ERROR: Could not find ") + name);
            missing = true;
        }
    }
    if (!missing) return true;
    terminal_.beep();
    line("One or more files is missing from the distribution file.");
    line("All files should be present for installation to proceed.");
    line("If you did not recieve the complete archive, please get it before");
    line("attempting to install Scrivlet.");
    line("");
    write("Do you want to continue with installation? ", kQuestionAttr);
    int key = read_key(true);
    // Unlike ask_yes_no, any key but Y stops the installation here, a lost terminal included.
    // SCRIVLET.DIC and HASH are not in kCheckList, so their absence shows up only when they are
    // copied.
    if (upper(key) != 'Y') return false;
    line("Yes");
    return true;
}

bool Installer::ask_board_directory() {
    std::string value = default_board_directory();
    for (;;) {
        line("Where is your BBS directory?", kQuestionAttr);
        write("   ", kTextAttr);
        if (!line_edit(value)) return false;
        window_.new_line();
        // Blanks go first, because they may hide a separator: a directory typed with a trailing
        // separator and a blank loses both. In the other order the separator would stay.
        std::string path = strip_separators(trim_trailing_blanks(value));
        if (can_enter_dir(path.c_str())) {
            board_dir_ = absolute(path);
            return true;
        }
        // The loop keeps value, so the rejected answer is offered again for correction.
        line(path + " is not a valid directory.", kErrorAttr);
        terminal_.beep();
    }
}

bool Installer::ask_install_directory() {
    // The default lies below the board directory, so ask_board_directory must have succeeded
    // before this.
    std::string value = join_dir(board_dir_, "SCRIVLET");
    for (;;) {
        line("Where do you want to install Scrivlet?", kQuestionAttr);
        write("   ", kTextAttr);
        if (!line_edit(value)) return false;
        window_.new_line();
        std::string path = strip_separators(trim_trailing_blanks(value));
        // An empty answer would put the tree at the top of the disk.
        if (!path.empty()) {
            install_dir_ = absolute(path);
            return true;
        }
        terminal_.beep();
    }
}

namespace {

// Where the conversion shows its progress: each record's number, a "*" for
// one that is converted, one record a line.
struct ConversionScreen {
    TextWindow& window;
    InstallTerminal& terminal;
};

void note_record(int n, bool named, void* context) {
    // The context must be the ConversionScreen that offer_conversion passes along with this
    // callback. It lives on that function's stack, which is enough because the callback runs only
    // during the conversion.
    auto* screen = static_cast<ConversionScreen*>(context);
    char number[16];
    format_text(number, sizeof number, "%d", n);
    screen->window.write(number);
    if (named) screen->window.write("*");
    screen->window.new_line();
    std::string out;
    screen->window.render(out);
    screen->terminal.write(out);
}

} // namespace

void Installer::offer_conversion() {
    std::string shown = join_dir(install_dir_, kOldTaglineName);
    if (!file_exists(shown.c_str())) return;
    line("The file " + shown + " is no longer needed.");
    line("This version of Scrivlet uses a newer file.");
    if (!ask_yes_no("Would you like to convert this file now? ")) return;
    ConversionScreen screen{window_, terminal_};
    // Zero or more is the count of taglines added, and only a negative result is reported. The
    // conversion can fail after some records were already stored. Nothing in this step removes the
    // old file.
    if (convert_taglines(install_dir_.c_str(), note_record, &screen) < 0) {
        error_line("ERROR: Could not convert " + shown + ".");
    }
}

void Installer::make_directories() {
    // The empty name stands for the installation directory itself and comes first, since the
    // others are made inside it. A failure is only reported; the copies that need the directory
    // then report their own errors.
    for (const char* sub : {"", "CONFIG", "DICT", "DOC"}) {
        std::string dir = *sub ? join_dir(install_dir_, sub) : install_dir_;
        if (make_dir(dir.c_str()) == 0) {
            line(dir + " created");
        } else if (dir_exists(dir.c_str())) {
            line(dir + " already exists.");
        } else {
            error_line("ERROR: Could not create " + dir + ".");
        }
    }
    show();
}

// Copies one file with a progress bar. A failure is shown to the sysop and leaves the source in
// place; aborted means Escape, a lost terminal or a stop request, and the callers end the
// installation on it.
Installer::Copied Installer::copy_file(const std::string& source_name, const std::string& destination) {
    std::string source = resolve_nocase(source_name);
    // An existing copy under another letter case is the one replaced.
    std::string target = resolve_nocase(destination);
    // Installing into the distribution's own directory ends here, before the copying and, above
    // all, before the deletion of the source, which would remove the only copy.
    if (same_file(source.c_str(), target.c_str())) {
        line(source + " already in correct place.");
        return Copied::done;
    }
    line("Copying " + source + " to " + target);
    File in = File::open_read(source.c_str());
    if (!in) {
        error_line("ERROR: Could not open " + source + " for reading.");
        return Copied::failed;
    }
    // The copy goes to a temporary file that takes the destination's name
    // only when it is complete: an abort or a failure leaves no partial file.
    ReplacingFile out;
    if (!out.open(target.c_str())) {
        error_line("ERROR: Could not open " + target + " for writing.");
        return Copied::failed;
    }
    int64_t size = file_size(source.c_str());
    if (size < 0) size = 0;
    // One block more than the whole ones, to match the reads below: 12000 bytes take reads of
    // 5120, 5120 and 1760, and 10240 bytes take two full reads and an empty one. Both give 3, and
    // blocks is never zero in the division below.
    const int64_t blocks = size / kCopyBlock + 1;
    const int width = TextWindow::kRight - TextWindow::kLeft + 1;
    // A file of more blocks than the row holds fills the bar in proportion.
    const int cells = static_cast<int>(std::min<int64_t>(blocks, width));
    const int bar_row = window_.row();
    for (int i = 0; i < cells; ++i) window_.put_at(TextWindow::kLeft + i, bar_row, kBarEmpty, kTextAttr);
    show();

    std::vector<char> buffer(kCopyBlock);
    int64_t copied = 0;
    int64_t done_blocks = 0;
    bool ok = true;
    int filled = 0;
    for (;;) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n > 0 && !out.write(buffer.data(), n)) {
            ok = false;
            break;
        }
        copied += static_cast<int64_t>(n);
        ++done_blocks;
        // If the row held 70 cells, a file of 1024000 bytes would have 201 blocks, and after 100
        // of them 100 * 70 / 201 fills 34 cells. The minimum keeps the bar inside its row when the
        // file grows during the copy.
        int want = static_cast<int>(std::min<int64_t>(cells, done_blocks * cells / blocks));
        for (; filled < want; ++filled) window_.put_at(TextWindow::kLeft + filled, bar_row, kBarFull, kTextAttr);
        window_.move_to(TextWindow::kLeft + filled, bar_row);
        show();
        // A short read is either the end of the file or an error, and ferror tells which. Keys are
        // looked at only after a full block, so the last block is not interrupted.
        if (n < buffer.size()) {
            ok = !std::ferror(in.get());
            break;
        }
        if (read_key(false) == kKeyEscape || stopped()) {
            out.abandon();
            window_.new_line();
            return Copied::aborted;
        }
    }
    in.close();
    window_.move_to(TextWindow::kLeft, bar_row);
    window_.new_line();
    ok = ok && out.commit();
    // Both sizes must equal the bytes counted, which also catches a source that changed while it
    // was read. The deletion below is reached only past this test.
    if (!ok || file_size(target.c_str()) != copied || file_size(source.c_str()) != copied) {
        if (!ok) out.abandon();
        error_line("ERROR: Could not copy " + source + " to " + target + ".");
        return Copied::failed;
    }
    // The copy keeps what the file was: its time stamp, and its mode (the
    // program stays executable).
    copy_file_time(source.c_str(), target.c_str());
    copy_permissions(source.c_str(), target.c_str());
    // Deleting comes last, because the time stamp and the permissions are read from the source.
    if (delete_after_copy_) {
        remove_file(source.c_str());
        line("Deleted " + source);
    }
    return Copied::done;
}

// Goes through kCopyList in order. A file that fails to copy does not stop the rest; false means
// only that the installation was aborted.
bool Installer::copy_distribution() {
    for (const InstallFile& file : kCopyList) {
        // A key typed meanwhile is taken here; Escape stops the installation.
        int key = read_key(false);
        if (key == kKeyEscape || stopped()) return false;
        if (file.optional && !file_exists(file.source)) continue;
        // LOCAL.DEF with the subdirectory CONFIG goes to CONFIG below the installation directory,
        // while an empty subdirectory puts the file straight into it.
        std::string destination = join_dir(*file.subdir ? join_dir(install_dir_, file.subdir) : install_dir_, file.source);
        if (copy_file(file.source, destination) == Copied::aborted) return false;
    }
    return true;
}

void Installer::delete_stale_tables() {
    for (const InstallFile& file : kStaleTables) {
        std::string path = resolve_nocase(join_dir(join_dir(install_dir_, file.subdir), file.source));
        // The result is ignored, as a table that is not there needs no removal.
        remove_file(path.c_str());
    }
}

// An error of the editor-list step would be wiped at once by the closing
// screen; the sysop reads it first.
void Installer::pause_after_error() {
    write("Press any key to continue.", kQuestionAttr);
    read_key(true);
    window_.new_line();
}

// Offers to add or edit the board's editor entry. Errors are shown, paused on and still return
// true, so a finished copy ends with the closing screen. False comes only from Escape or a lost
// terminal at the choice between editing and adding.
bool Installer::editor_list_entry() {
    std::string field;
    if (board_data_directory(board_dir_.c_str(), field) != 0) {
        error_line("ERROR: Could not read " + join_dir(board_dir_, kBoardConfigName) + ".");
        pause_after_error();
        return true;
    }
    std::string path = editor_list_path(board_dir_.c_str(), field);
    EditorList list;
    int read = editor_list_read(list, path);
    if (read == -1) {
        error_line("ERROR: Could not read " + path + ".");
        pause_after_error();
        return true;
    }
    if (read == -2) {
        error_line("ERROR: " + path + " does not hold whole editor records; nothing was written.");
        pause_after_error();
        return true;
    }
    int match = editor_list_find(list);
    bool edit = false;
    if (match >= 0) {
        line("A Scrivlet entry was found in the editors list.");
        write("Would you like to edit that entry or add a new one? [EA] ", kQuestionAttr);
        for (;;) {
            int key = read_key(true);
            if (key == kKeyEscape || key == kKeyGone) return false;
            char c = upper(key);
            if (c == 'E' || c == 'A') {
                edit = c == 'E';
                line(edit ? "Edit" : "Add");
                break;
            }
        }
    }
    EditorRecord record = edit ? list.record(match) : editor_entry_new();
    // The command lines are set for the new installation directory before the fields are offered,
    // so an edited entry does not offer its old ones.
    editor_entry_commands(record, install_dir_);
    struct Field {
        const char* prompt;
        int offset;
    };
    static constexpr Field kFields[] = {{"Description to be displayed to users:", kEditorDescription},
                                        {"Command line to run REMOTELY", kEditorRemote},
                                        {"Command line to run LOCALLY", kEditorLocal}};
    for (const Field& f : kFields) {
        line(f.prompt, kQuestionAttr);
        std::string value = editor_field(record, f.offset);
        // Escape keeps the value already in the record and goes on to the next field; it does not
        // abort.
        if (line_edit(value)) set_editor_field(record, f.offset, value);
        // line_edit may leave the block cursor of overtype mode behind.
        window_.set_cursor_shape(CursorShape::underline);
        window_.new_line();
        window_.new_line();
    }
    // The fields are read back from the record, so the sysop confirms what would be saved rather
    // than what was typed.
    line("Description:");
    line("  " + editor_field(record, kEditorDescription));
    line("Remote command line:");
    line("  " + editor_field(record, kEditorRemote));
    line("Local command line:");
    line("  " + editor_field(record, kEditorLocal));
    line("");
    if (ask_yes_no("Save entry to disk? ")) {
        // The index of the found entry replaces it; -1 asks for a new one.
        if (editor_list_save(list, edit ? match : -1, record) != 0) {
            error_line("ERROR: Could not write " + path + ".");
            pause_after_error();
        }
    }
    return true;
}

void Installer::closing() {
    window_.set_cursor_shape(CursorShape::hidden);
    window_.set_attr(kTextAttr);
    window_.clear_window();
    line("Basic installation complete.");
    line("Please be sure to read all of the documentation included in");
    line("the directory " + join_dir(install_dir_, "DOC"));
    line("");
    line("Also browse through the *.DEF files in " + join_dir(install_dir_, "CONFIG"));
    line("and verify the settings in them.  This is especially important if");
    line("you are not running Vantor 4.21a+.");
    line("");
    line("Installation Complete!");
    write("Press any key to exit to DOS.", kQuestionAttr);
    show();
    terminal_.beep();
    read_key(true);
    // From here on the window is finished with and text goes straight to the terminal. Written
    // before this call, the advice would not be on the restored screen.
    terminal_.leave();
    // The sysop's own screen is back; these lines stay on it after exit.
    // The sysop is still where the installer was started, the distribution
    // folder, so the program to run is named by its full path: there,
    // SCRIVLET alone would be the distribution's copy, which would check
    // nothing of the installation and leave its index behind.
    std::string program = join_dir(install_dir_, "SCRIVLET.EXE");
    // A path with a blank has to be quoted to be typed as one word: C:\MY
    // BBS\SCRIVLET\SCRIVLET.EXE is shown in quotes, with -F after the closing one.
    if (program.find(' ') != std::string::npos) program = '"' + program + '"';
    const std::string check = program + " -F";
    // The array holds a pointer into check, so check must stay alive and unchanged until the lines
    // are joined.
    const char* const closing_lines[] = {
        "Scrivlet has been set up with the optimal settings for Vantor 4.21a+.",
        "You will have to edit CONFIG\\LOCAL.DEF and CONFIG\\DEFAULT.DEF if you",
        "are not running it.",
        "",
        "To be safe, type:",
        check.c_str(),
        "To force the .DEF abd .KEY files to be compiled.",
        "This can be done at any time, however it is recommended that you",
        "do it right now.",
        "",
        "If you recieved a warning saying SCRIVLET.DIC and HASH were missing",
        "you need to get SVDICT.ZIP and unzip it into your DICT\\ dir.",
        ""};
    std::string out = "\x1b[0m";
    for (const char* text : closing_lines) {
        out += text;
        out += "\r\n";
    }
    terminal_.write(out);
}

// Leaves the installer's screen first, so the message stays visible after exit. Nothing is undone:
// files already copied stay, and sources already deleted stay deleted. The exit code is 0, as
// after a complete run.
int Installer::abort_installation() {
    terminal_.leave();
    terminal_.write(attribute_sequence_for(kAbortAttr) + "Installation Aborted!\x1b[0m\r\n");
    return 0;
}

int Installer::run() {
    window_.draw_frame(kTitle);
    show();
    if (!check_distribution()) return abort_installation();
    if (!ask_board_directory()) return abort_installation();
    if (!ask_install_directory()) return abort_installation();
    offer_conversion();
    // This must be settled before the first copy_file, which reads the flag after each successful
    // copy.
    delete_after_copy_ = ask_yes_no("Would you like me to delete each file as it is copied to save space? ");
    // A terminal that went away, or a stop asked for by a signal, ends the
    // run at the next step instead of answering every question with No.
    if (stopped()) return abort_installation();
    window_.set_cursor_shape(CursorShape::hidden);
    make_directories();
    if (!copy_distribution()) return abort_installation();
    delete_stale_tables();
    window_.set_cursor_shape(CursorShape::underline);
    // These files may hold the sysop's own changes, so they are kept out of kCopyList and
    // overwritten only after a Yes. An absent one is copied without a question.
    for (const InstallFile& file : kKeepIfPresent) {
        std::string destination = join_dir(install_dir_, file.source);
        if (file_exists(destination.c_str())) {
            line(std::string("A previous version of ") + file.source + " was found.");
            bool overwrite = ask_yes_no("Do you want to overwrite it? ");
            // Tested before the answer is used, since a lost terminal also answers No and would
            // otherwise pass for a wish to keep the file.
            if (stopped()) return abort_installation();
            if (!overwrite) continue;
        }
        if (copy_file(file.source, destination) == Copied::aborted) return abort_installation();
    }
    bool command_lines = ask_yes_no("Would you like INSTALL to setup the SCRIVLET command lines for you? ");
    if (stopped()) return abort_installation();
    if (command_lines && !editor_list_entry()) return abort_installation();
    // Catches a terminal lost while the fields were edited: the entry step then saves nothing but
    // still returns true.
    if (stopped()) return abort_installation();
    closing();
    return 0;
}
