// The caller on standard streams that are Windows pipes: a caller who stops
// reading must not hold the editor past the stall limit, and one who reads
// slowly gets every byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "link/link.h"

namespace {

// Standard input and output made pipes for the test's span, as a board
// hands them over; the test holds their other ends.
class StdioPipes {
public:
    StdioPipes() {
        if (!CreatePipe(&in_read_, &in_write_, nullptr, 0) || !CreatePipe(&out_read_, &out_write_, nullptr, 0)) return;
        saved_in_ = GetStdHandle(STD_INPUT_HANDLE);
        saved_out_ = GetStdHandle(STD_OUTPUT_HANDLE);
        made_ = SetStdHandle(STD_INPUT_HANDLE, in_read_) && SetStdHandle(STD_OUTPUT_HANDLE, out_write_);
    }
    ~StdioPipes() {
        SetStdHandle(STD_INPUT_HANDLE, saved_in_);
        SetStdHandle(STD_OUTPUT_HANDLE, saved_out_);
        for (HANDLE h : {in_read_, in_write_, out_read_, out_write_})
            if (h) CloseHandle(h);
    }
    StdioPipes(const StdioPipes&) = delete;
    StdioPipes& operator=(const StdioPipes&) = delete;

    bool made() const { return made_; }
    // The editor's end of the caller's stream goes: the caller's end then
    // reads to its end.
    void close_output() {
        SetStdHandle(STD_OUTPUT_HANDLE, saved_out_);
        CloseHandle(out_write_);
        out_write_ = nullptr;
    }
    // What the caller is sent, read as it comes, a piece at a time with a
    // pause between, until the stream ends.
    std::string drain(int pause_us) {
        std::string got;
        char buffer[4096];
        for (;;) {
            DWORD waiting = 0;
            if (!PeekNamedPipe(out_read_, nullptr, 0, nullptr, &waiting, nullptr)) break;
            if (waiting == 0) {
                Sleep(1);
                continue;
            }
            DWORD n = 0;
            if (!ReadFile(out_read_, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
            got.append(buffer, n);
            std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
        }
        return got;
    }

private:
    HANDLE in_read_ = nullptr;
    HANDLE in_write_ = nullptr;
    HANDLE out_read_ = nullptr;
    HANDLE out_write_ = nullptr;
    HANDLE saved_in_ = nullptr;
    HANDLE saved_out_ = nullptr;
    bool made_ = false;
};

struct Written {
    int result = 0;
    bool lost = false;
    double seconds = 0;
};

// Writes `block` through a stdio link with the stall limit given, the
// caller's end read slowly or not at all.  Should the write hang on a
// caller who never reads, the caller's end is read after a generous wait,
// so that the test fails instead of the run hanging.
Written write_through_stdio(StdioPipes& pipes, const std::string& block, int stall_limit_ms, bool reader_reads,
                            std::string& received) {
    Written written;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        Link link;
        if (link.open_stdio() != 1) {
            written.result = 99;
        } else {
            link.set_stall_limit_ms(stall_limit_ms);
            const auto start = std::chrono::steady_clock::now();
            written.result = link.write(block.data(), static_cast<long>(block.size()));
            written.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            written.lost = link.lost();
        }
        done = true;
    });
    if (!reader_reads) {
        for (int i = 0; i < 300 && !done; ++i) Sleep(100);
        EXPECT_TRUE(done) << "the write still waits on a caller who never reads";
    }
    std::thread reader;
    if (reader_reads || !done) reader = std::thread([&] { received = pipes.drain(reader_reads ? 200 : 0); });
    writer.join();
    pipes.close_output();
    if (reader.joinable()) reader.join();
    return written;
}

TEST(LinkStdioPipe, ReaderThatNeverReadsIsGivenUpAfterTheStallLimit) {
    StdioPipes pipes;
    ASSERT_TRUE(pipes.made());
    std::string received;
    Written w = write_through_stdio(pipes, std::string(1 << 20, 'p'), 300, false, received);
    EXPECT_EQ(w.result, -1);
    EXPECT_TRUE(w.lost);
    EXPECT_LT(w.seconds, 20.0);
}

TEST(LinkStdioPipe, ReaderThatDrainsSlowlyGetsEveryByte) {
    StdioPipes pipes;
    ASSERT_TRUE(pipes.made());
    std::string block;
    for (int i = 0; i < (1 << 18); ++i) block += static_cast<char>('a' + i % 26);
    std::string received;
    Written w = write_through_stdio(pipes, block, 10000, true, received);
    EXPECT_EQ(w.result, 0);
    EXPECT_FALSE(w.lost);
    EXPECT_TRUE(received == block) << received.size() << " of " << block.size() << " bytes";
}

} // namespace
