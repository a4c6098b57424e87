// scrivlet-install: installs the DOS build from the distribution in the
// current directory.  It takes no arguments and runs on the terminal.
#include <string_view>

#include "install/installer.h"
#include "platform/platform.h"
#include "platform/text_screen.h"
#include "util/files.h"

namespace {

class TerminalScreen : public InstallTerminal {
public:
    explicit TerminalScreen(TextScreen& screen) : screen_(screen) {}
    void write(std::string_view bytes) override { screen_.write(bytes.data(), bytes.size()); }
    int read_byte(int timeout_ms) override { return screen_.read_byte(timeout_ms); }
    void beep() override { screen_.beep(); }
    bool utf8() const override { return screen_.utf8(); }
    void leave() override { screen_.restore(); }
    bool stop_requested() const override { return TextScreen::stop_requested(); }

private:
    TextScreen& screen_;
};

} // namespace

int main() {
    TextScreen screen;
    if (!screen.open()) {
        write_stdout("scrivlet-install: this program needs a terminal.\n");
        return 2;
    }
    TerminalScreen terminal(screen);
    Installer installer(terminal);
    int code = installer.run();
    screen.close();
    platform_end_by_stop_signal();
    return code;
}
