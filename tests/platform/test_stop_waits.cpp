// A termination or hang-up signal ends every wait of the platform layer,
// however long the wait was asked to last, so that a program winds up
// through its normal way out instead of hanging on.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "support/pty_child.h"

namespace {

// Far longer than the test waits for the child to come back.
constexpr int kLongWaitMs = 60000;
constexpr int kReportLimitMs = 10000;

struct WaitCase {
    const char* what;
    // The wait, run in a child on its own terminal; 0 when it ended as a
    // stopped wait should.
    int (*wait)();
};

const WaitCase kWaits[] = {
    {"a pause", [] {
         sleep_ms(kLongWaitMs);
         return 0;
     }},
    {"input on the terminal", [] {
         TerminalDevice terminal;
         if (!terminal.open()) return 3;
         terminal.wait_input(kLongWaitMs);
         return 0;
     }},
    {"a key on the text screen", [] {
         TextScreen screen;
         if (!screen.open()) return 3;
         return screen.read_byte(-1) == -2 ? 0 : 4;
     }},
    {"a key on the local keyboard", [] { return local_keyboard_read() == -1 ? 0 : 4; }},
};

TEST(StopWaits, TerminationAndHangUpEndEveryWait) {
    for (int signal_number : {SIGTERM, SIGHUP}) {
        for (const WaitCase& c : kWaits) {
            SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(signal_number));
            PtyChild child(80, 24, [&c](int report) {
                // As the programs do before they wait.
                platform_catch_stop_signals();
                pty_child_report(report, "waiting;");
                const int code = c.wait();
                pty_child_report(report, platform_stop_requested() ? "stopped;" : "went on;");
                return code;
            });
            ASSERT_TRUE(child.started());
            child.read_reports_until([](const std::string& r) { return r.find("waiting;") != std::string::npos; });
            ASSERT_EQ(child.reports(), "waiting;");
            kill(child.pid(), signal_number);
            child.read_reports_until([](const std::string& r) { return r.find(";", 8) != std::string::npos; },
                                     kReportLimitMs);
            EXPECT_EQ(child.reports(), "waiting;stopped;");
            EXPECT_EQ(child.finish(), 0);
        }
    }
}

} // namespace
