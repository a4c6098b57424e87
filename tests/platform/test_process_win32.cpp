// Commands and programs started on Windows get the handles they need, and
// the editor's handles keep their own inheritance: a board's socket or
// pipes that are inheritable stay so, and those that are not stay not.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"

namespace {

// A handle whose flags cannot be read counts as not inheritable.
bool inheritable(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

// The standard handles, made pipes whose inheritance the test sets.
class StandardPipes {
public:
    StandardPipes() {
        // Saved before anything can fail, and in the order input, output, error, because the
        // destructor puts them back by index.
        for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) saved_.push_back(GetStdHandle(which));
        // Stops at the first step that fails, leaving `made_` false and the handles not yet made
        // null. Pipes created without security attributes start out not inheritable.
        made_ = CreatePipe(&in_read_, &in_write_, nullptr, 0) && CreatePipe(&out_read_, &out_write_, nullptr, 0) &&
                SetStdHandle(STD_INPUT_HANDLE, in_read_) && SetStdHandle(STD_OUTPUT_HANDLE, out_write_) &&
                SetStdHandle(STD_ERROR_HANDLE, out_write_);
    }
    ~StandardPipes() {
        // The old handles go back before the pipes are closed, so that the process is not left
        // with closed handles as its standard streams.
        SetStdHandle(STD_INPUT_HANDLE, saved_[0]);
        SetStdHandle(STD_OUTPUT_HANDLE, saved_[1]);
        SetStdHandle(STD_ERROR_HANDLE, saved_[2]);
        // Output and error share `out_write_`, which is closed once here.
        for (HANDLE h : {in_read_, in_write_, out_read_, out_write_})
            if (h) CloseHandle(h);
    }
    // A copy would close the same handles a second time.
    StandardPipes(const StandardPipes&) = delete;
    StandardPipes& operator=(const StandardPipes&) = delete;

    bool made() const { return made_; }
    void set_inheritable(bool on) {
        // Only the two ends that serve as standard handles are changed; the mask leaves their
        // other flags alone.
        for (HANDLE h : {in_read_, out_write_}) SetHandleInformation(h, HANDLE_FLAG_INHERIT, on ? HANDLE_FLAG_INHERIT : 0);
    }
    bool inherited_flags_are(bool on) const { return inheritable(in_read_) == on && inheritable(out_write_) == on; }

private:
    std::vector<HANDLE> saved_;
    HANDLE in_read_ = nullptr;
    HANDLE in_write_ = nullptr;
    HANDLE out_read_ = nullptr;
    HANDLE out_write_ = nullptr;
    bool made_ = false;
};

std::string interpreter() {
    const char* comspec = std::getenv("COMSPEC");
    return comspec && *comspec ? comspec : "C:\\windows\\system32\\cmd.exe";
}

TEST(ProcessWin32, CommandLeavesTheStandardHandlesAsTheyWere) {
    // Both starting states are tried, since code that simply cleared the flag afterwards, or left
    // it set, would pass one of them.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before ? "inheritable before" : "not inheritable before");
        StandardPipes pipes;
        ASSERT_TRUE(pipes.made());
        pipes.set_inheritable(before);
        // The exit code 7 coming back shows that the command really ran before the flags are
        // compared.
        EXPECT_EQ(process_run_command("exit 7", kNoHandle), 7);
        EXPECT_TRUE(pipes.inherited_flags_are(before));
    }
}

TEST(ProcessWin32, SpawnedProgramLeavesItsKeptHandleAsItWas) {
    for (bool before : {false, true}) {
        SCOPED_TRACE(before ? "inheritable before" : "not inheritable before");
        StandardPipes pipes;
        ASSERT_TRUE(pipes.made());
        pipes.set_inheritable(before);
        // The event is never signalled or waited on; it is just a handle to pass to the program.
        HANDLE kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(kept, nullptr);
        SetHandleInformation(kept, HANDLE_FLAG_INHERIT, before ? HANDLE_FLAG_INHERIT : 0);
        const long pid = process_spawn({interpreter(), "/c", "exit 5"}, reinterpret_cast<IoHandle>(kept));
        ASSERT_GT(pid, 0);
        // Starts at a value the program does not return, so the 5 must come from `process_wait`.
        int status = -1;
        EXPECT_EQ(process_wait(pid, true, status), 1);
        EXPECT_EQ(status, 5);
        EXPECT_EQ(inheritable(kept), before);
        EXPECT_TRUE(pipes.inherited_flags_are(before));
        CloseHandle(kept);
    }
}

} // namespace
