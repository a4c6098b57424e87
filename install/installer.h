// The installation program's flow: check the distribution in the current
// directory, ask for the board's and the installation's directories, make
// the tree, copy with a progress bar, remove stale compiled tables, convert
// an old tagline file, register the editor in the board's editor list, and
// tell the sysop what comes next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "install/text_window.h"

// The terminal the installer runs on.
class InstallTerminal {
public:
    virtual ~InstallTerminal() = default;
    virtual void write(std::string_view bytes) = 0;
    // One byte: waits up to timeout_ms (negative: for ever); -1 none, -2 gone.
    virtual int read_byte(int timeout_ms) = 0;
    virtual void beep() = 0;
    virtual bool utf8() const = 0;
    // Gives the terminal back (main screen, modes, cursor); later writes
    // appear on the restored screen.
    virtual void leave() = 0;
    // The program was asked to stop from outside; reads then return "gone".
    virtual bool stop_requested() const = 0;
};

// Keys as the installer sees them: bytes, and the extended keys as 256 plus
// their PC scan code.
constexpr int kKeyHome = 256 + 71;
constexpr int kKeyLeft = 256 + 75;
constexpr int kKeyRight = 256 + 77;
constexpr int kKeyEnd = 256 + 79;
constexpr int kKeyInsert = 256 + 82;
constexpr int kKeyDelete = 256 + 83;
constexpr int kKeyOther = 256;     // an extended key the installer ignores
constexpr int kKeyNone = -1;       // nothing pending
constexpr int kKeyGone = -2;       // the terminal went away
constexpr int kKeyEscape = 27;

// Table entries: a distribution file and where it goes below the
// installation directory ("" for the directory itself).  A file that is
// `optional` is copied when the distribution holds it; its absence is no
// error.
struct InstallFile {
    const char* source;
    const char* subdir;
    bool optional = false;
};

constexpr const char* kCheckList[] = {
    "SCRIVLET.EXE", "SCRIVLET.KEY", "SCRIVLET.HLP", "LOCAL.DEF",    "LOCAL.KEY",  "DEFAULT.DEF",
    "DEFAULT.KEY",  "MACROS.LCL",   "LICENSE.DOC",  "KEY.DOC",      "NOTAG.BBS",  "ECLIPSE.DEF",
    "SCRIVLET.DOC", "CONFIG.DOC",   "FOSSIL.DEF",   "DOS.DEF",      "OTHER.KEY",  "SCRIVLET.STR"};

// COM.DEF and DUZ-HANG.MOD (settings for one serial driver, a note on one
// modem) belong to older distributions and are not shipped any more; an
// installation from this one must not report them missing every time.
// SOCKET.DEF (the settings for callers a board on this system hands over
// on a socket) and MODERN.KEY (the keys of today's telnet clients) came
// later than the list and are installed too.
constexpr InstallFile kCopyList[] = {
    {"SCRIVLET.EXE", ""},          {"SCRIVLET.KEY", ""},     {"SCRIVLET.HLP", ""},      {"LOCAL.DEF", "CONFIG"},
    {"LOCAL.KEY", "CONFIG"},       {"OTHER.KEY", "CONFIG"},  {"DEFAULT.DEF", "CONFIG"}, {"DEFAULT.KEY", "CONFIG"},
    {"ECLIPSE.DEF", "CONFIG"},     {"DOS.DEF", "CONFIG"},    {"FOSSIL.DEF", "CONFIG"},  {"COM.DEF", "CONFIG", true},
    {"LICENSE.DOC", "DOC"},        {"KEY.DOC", "DOC"},       {"SCRIVLET.DOC", "DOC"},   {"SCRIVLET.STR", ""},
    {"DUZ-HANG.MOD", "DOC", true}, {"SCRIVLET.DIC", "DICT"}, {"HASH", "DICT"},          {"CONFIG.DOC", "DOC"},
    {"SOCKET.DEF", "CONFIG"},      {"MODERN.KEY", "CONFIG"}};

constexpr InstallFile kStaleTables[] = {{"DEFAULT.SET", "CONFIG"}, {"DEFAULT.KBD", "CONFIG"},
                                        {"LOCAL.SET", "CONFIG"},   {"LOCAL.KBD", "CONFIG"},
                                        {"ECLIPSE.SET", "CONFIG"}, {"FOSSIL.SET", "CONFIG"},
                                        {"DOS.SET", "CONFIG"},     {"SOCKET.SET", "CONFIG"},
                                        {"MODERN.KBD", "CONFIG"}};

constexpr InstallFile kKeepIfPresent[] = {{"NOTAG.BBS", ""}, {"MACROS.LCL", ""}};

constexpr int kCopyBlock = 5120;
constexpr size_t kLineEditMax = 255;

class Installer {
public:
    explicit Installer(InstallTerminal& terminal);
    // The whole flow; returns the exit code.
    int run();

private:
    enum class Copied { done, failed, aborted };

    bool check_distribution();
    bool ask_board_directory();
    bool ask_install_directory();
    void offer_conversion();
    void make_directories();
    Copied copy_file(const std::string& source_name, const std::string& destination);
    bool copy_distribution();
    void delete_stale_tables();
    bool editor_list_entry();
    void pause_after_error();
    void closing();
    int abort_installation();

    // Screen and keys.
    void show();
    void write(std::string_view text, uint8_t attr);
    void line(std::string_view text, uint8_t attr = kTextAttr);
    void error_line(std::string_view text);
    int read_key(bool wait);
    int read_raw(int timeout_ms);
    bool stopped() const;
    bool ask_yes_no(std::string_view question);
    bool line_edit(std::string& value);
    std::string default_board_directory() const;
    std::string absolute(const std::string& path) const;

    InstallTerminal& terminal_;
    TextWindow window_;
    std::string start_dir_;
    std::string board_dir_;
    std::string install_dir_;
    bool delete_after_copy_ = false;
    bool insert_mode_ = true;
    int pushed_back_ = kKeyNone;
    bool gone_ = false; // the terminal went away
};
