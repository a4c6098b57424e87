// The caller link over real socket pairs, pipes and a pseudo-terminal standing
// in for a serial port.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "link/link.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
// Bound on every wait for bytes in these tests; only reached when something is
// broken, so that a failing test ends instead of hanging.
constexpr auto kPatience = std::chrono::seconds(10);

// Owns one descriptor and closes it on destruction. Declaring the move operations removes the
// copies, so two objects cannot close the same number; -1 marks an empty holder.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // Without this check a self-move would close the descriptor it is meant to keep.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    // Forgetting the number after closing makes a second reset, or the destructor later on, do
    // nothing. Tests also call this halfway through to play a caller hanging up.
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Builds the string from numbers so that it may hold NUL bytes, which would cut short a string
// made from a plain literal.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Two connected stream ends: tests hand the first to the link and use the second as the caller.
// The caller of this helper owns both, and the link merely borrows the number.
std::pair<Fd, Fd> socket_pair() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    return {Fd(fds[0]), Fd(fds[1])};
}

// A connected TCP pair over the loopback interface.
std::pair<Fd, Fd> tcp_pair() {
    Fd listener(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the initialisation above, so the system picks a free one.
    // getsockname then writes it back into the same address, which connect needs.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener.get(), 1), 0);
    EXPECT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    Fd client(socket(AF_INET, SOCK_STREAM, 0));
    // The listen backlog completes this connection before accept runs, so one thread can set up
    // both ends.
    EXPECT_EQ(connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Fd server(accept(listener.get(), nullptr, nullptr));
    return {std::move(server), std::move(client)};
}

// Loops because a write may take just part of the data. A failed assertion in here leaves this
// helper, not the test that called it.
void write_fd(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<size_t>(n);
    }
}

// Reads from a plain descriptor until `want` bytes came or nothing more comes.
std::string read_fd(int fd, size_t want) {
    std::string out;
    auto deadline = Clock::now() + kPatience;
    while (out.size() < want && Clock::now() < deadline) {
        // Waits in slices of 100 ms so that the deadline above is checked again even when no byte
        // comes.
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 100) <= 0) continue;
        char buffer[4096];
        // Asks for no more than is still missing, so bytes beyond `want` stay in the descriptor
        // for the next check.
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, want - out.size()));
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

// What can be read from a descriptor right now.
std::string read_now(int fd) {
    std::string out;
    pollfd entry{fd, POLLIN, 0};
    // A zero timeout never waits, so an empty result means nothing had arrived at that moment.
    // That makes it fit for checking silence, once the link call that might have written has
    // returned.
    while (poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN)) {
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

// Reads through the link until `want` bytes arrived; stops early on -1.
int read_link(Link& link, std::string& out, size_t want) {
    // On -1 the bytes gathered so far stay in `out`, so a test can check what came before the
    // loss. Running out of time returns the smaller count instead, which fails the comparison in
    // the test. The result may exceed `want`, as each read takes a whole buffer.
    auto deadline = Clock::now() + kPatience;
    while (out.size() < want && Clock::now() < deadline) {
        unsigned char buffer[256];
        int n = link.read(buffer, sizeof buffer);
        if (n < 0) return n;
        out.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        // Zero means nothing for now, not the end. The short wait keeps the loop from spinning and
        // still lets it look at the deadline.
        if (n == 0) link.wait(20);
    }
    return static_cast<int>(out.size());
}

// Passes the length along, so NUL bytes in the text are sent too. The tests expect 0 for a
// complete write and -1 for a lost link.
int link_write_text(Link& link, const std::string& text) {
    return link.write(text.data(), static_cast<long>(text.size()));
}

// ---------------------------------------------------------------- sockets

TEST(LinkSocket, ReceivedTelnetIsFilteredAcrossReadsAndTurnsDoublingOn) {
    // The telnet switch is off here, so any telnet handling must come from what the peer sends.
    auto [mine, peer] = socket_pair();
    Link link;
    ASSERT_EQ(link.open_socket(mine.get(), false), 1);
    EXPECT_TRUE(link.remote_present());
    EXPECT_FALSE(link.telnet());

    std::string got;
    // The read ends in the middle of a command: 'a' is delivered and the 0xFF must be remembered.
    // The next piece completes it with 0xFB 0x01, which vanishes, and its 0xFF 0xFF stands for one
    // data byte 0xFF. Six more bytes on the wire thus add just three to `got`.
    write_fd(peer.get(), bytes({'a', 0xFF}));
    EXPECT_EQ(read_link(link, got, 1), 1);
    write_fd(peer.get(), bytes({0xFB, 0x01, 'b', 0xFF, 0xFF, 'c'}));
    EXPECT_EQ(read_link(link, got, 4), 4);
    EXPECT_EQ(got, bytes({'a', 'b', 0xFF, 'c'}));
    EXPECT_TRUE(link.telnet());

    // Having seen the command, the link now doubles 0xFF on its own output, so three bytes written
    // arrive as four.
    EXPECT_EQ(link_write_text(link, bytes({'x', 0xFF, 'y'})), 0);
    EXPECT_EQ(read_fd(peer.get(), 4), bytes({'x', 0xFF, 0xFF, 'y'}));
}

// Doubling starts in one of two ways: the switch given at opening, or a command received from the
// peer. Ordinary input such as "hi" must not turn it on, or a raw connection would get extra bytes
// in its output.
TEST(LinkSocket, FFIsDoubledOnOutputOnlyInTelnetMode) {
    struct Case {
        const char* name;
        bool telnet_switch;
        std::string received_first; // what the peer sent before the write
        std::string written;
        std::string expected;
    } cases[] = {
        {"raw", false, "", bytes({'a', 0xFF, 'b'}), bytes({'a', 0xFF, 'b'})},
        {"raw after plain input", false, "hi", bytes({0xFF}), bytes({0xFF})},
        {"switch", true, "", bytes({'a', 0xFF, 'b'}), bytes({'a', 0xFF, 0xFF, 'b'})},
        {"switch, runs of FF", true, "", bytes({0xFF, 0xFF, 'z', 0xFF}),
         bytes({0xFF, 0xFF, 0xFF, 0xFF, 'z', 0xFF, 0xFF})},
        {"peer sent a command", false, bytes({0xFF, 0xF1}), bytes({'q', 0xFF}), bytes({'q', 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [mine, peer] = socket_pair();
        Link link;
        ASSERT_EQ(link.open_socket(mine.get(), c.telnet_switch), 1);
        if (!c.received_first.empty()) {
            // A socket pair hands written bytes over at once, so one read
            // takes them all.
            write_fd(peer.get(), c.received_first);
            unsigned char buffer[64];
            // The command 0xFF 0xF1 yields no data, so 0 is a good result here. The read matters
            // for its side effect, since the link learns about telnet while filtering input.
            EXPECT_GE(link.read(buffer, sizeof buffer), 0);
        }
        EXPECT_EQ(link_write_text(link, c.written), 0);
        EXPECT_EQ(read_fd(peer.get(), c.expected.size()), c.expected);
        EXPECT_EQ(read_now(peer.get()), "");
    }
}

// A caller's terminal in UTF-8: what it types comes out of the link as code
// page 437, and what the editor writes goes to it as UTF-8.  Characters
// that code page 437 lacks, and bytes that are no UTF-8, are refused with a
// bell, whichever read they arrive in.
TEST(LinkSocket, Utf8CallerTypesCodePage437AndReceivesUtf8) {
    // In the split case \xC3 gives nothing by itself; \xA9 completes it to \x82, while \xE2\x94
    // waits for \x80 and then gives \xC4. After a NUL, the byte 0x84 is a scan code and passes
    // unchecked, even when it comes in a later read. A NUL that follows a carriage return is part
    // of the line end instead, so the \xC3\xA9 behind it is decoded as a letter.
    struct Case {
        const char* name;
        std::vector<std::string> pieces; // each arrives in a read of its own
        std::string kept;
        int bells; // one for each read that refused anything
    } cases[] = {
        {"accented letters", {"caf\xC3\xA9 \xC3\xBC\xC3\x9F"}, "caf\x82 \x81\xE1", 0},
        {"split over reads", {"\xC3", "\xA9\xE2\x94", "\x80"}, "\x82\xC4", 0},
        {"no such character", {"a\xE2\x82\xAC" "b"}, "ab", 1},
        {"four-byte character", {"\xF0\x9F\x98\x80" "!"}, "!", 1},
        {"control-range glyph", {"\xE2\x98\xBA"}, "", 1},
        {"overlong and surrogate", {"\xC0\xAF\xE0\x80\xAF\xED\xA0\x80"}, "", 1},
        {"broken off by the next", {"\xC3" "A\xC3\x1b[A"}, "A\x1b[A", 1},
        {"stray continuation", {"\x80\xBF" "x", "\xA9"}, "x", 2},
        {"DOS key: NUL and scan code", {bytes({0, 0x84}), bytes({0}), bytes({0x8D})}, bytes({0, 0x84, 0, 0x8D}), 0},
        {"telnet line end before a letter", {"\r", bytes({0, 0xC3, 0xA9})}, bytes({'\r', 0, 0x82}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [mine, peer] = socket_pair();
        Link link;
        ASSERT_EQ(link.open_socket(mine.get(), false), 1);
        link.set_utf8(true);
        std::string got;
        for (const std::string& piece : c.pieces) {
            write_fd(peer.get(), piece);
            unsigned char buffer[256];
            // A socket pair hands written bytes over at once.
            int n = link.read(buffer, sizeof buffer);
            // A piece that ends inside a character, or holds nothing but refused bytes, gives 0,
            // which is no error.
            ASSERT_GE(n, 0);
            got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        }
        EXPECT_EQ(got, c.kept);
        // The bells go back to the caller, so they show up on the peer's side. Two stray bytes in
        // one read ring once; a third in the next read rings again.
        EXPECT_EQ(read_now(peer.get()), std::string(static_cast<size_t>(c.bells), '\x07'));
    }

    // Out: control bytes and escape sequences as they are, every glyph in
    // UTF-8; 0xFF is no telnet byte any more, so nothing is doubled.
    auto [mine, peer] = socket_pair();
    Link link;
    // The telnet switch is on to show that UTF-8 output overrides doubling: \xFF leaves as
    // \xC2\xA0, \x82 as \xC3\xA9 and \xC4 as \xE2\x94\x80.
    ASSERT_EQ(link.open_socket(mine.get(), true), 1);
    link.set_utf8(true);
    const std::string sent = "\x1b[0;1;37;40m\x82\xC4\xFF\r\n\x07z";
    const std::string expected = "\x1b[0;1;37;40m\xC3\xA9\xE2\x94\x80\xC2\xA0\r\n\x07z";
    link.send(sent.data(), sent.size());
    link.flush();
    EXPECT_EQ(read_fd(peer.get(), expected.size()), expected);
    // A whole queue of glyphs still leaves in one piece of three times the size.
    std::string screenful(OutputQueue::kCapacity, '\xDB');
    // The queue is exactly full at 8192 bytes and grows to 24576 on the way out. The peer reads
    // after the flush has returned, so all of it must fit into the socket's buffers.
    link.send(screenful.data(), screenful.size());
    link.flush();
    std::string full;
    for (size_t i = 0; i < OutputQueue::kCapacity; ++i) full += "\xE2\x96\x88";
    EXPECT_EQ(read_fd(peer.get(), full.size()), full);
}

TEST(LinkSocket, LargeWriteToASlowReaderCompletes) {
    auto [mine, peer] = socket_pair();
    int small = 4096;
    // Small buffers on both ends fill up many times during the write, so the link has to wait for
    // room and carry on from where it stopped.
    setsockopt(mine.get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(peer.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    Link link;
    ASSERT_EQ(link.open_socket(mine.get(), true), 1);

    std::string data;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        // Every 97th byte is 0xFF, 207 of the 20000, so 20207 bytes must arrive. A partial write
        // can end between the two halves of a doubled pair, and resuming there must neither lose
        // nor repeat one.
        char c = static_cast<char>(i % 97 == 0 ? 0xFF : 'A' + i % 26);
        data.push_back(c);
        expected.push_back(c);
        if (c == '\xFF') expected.push_back(c);
    }
    std::string received;
    // The reader needs its own thread because the write does not return until its data is taken.
    // `received` belongs to that thread until join, after which the test may look at it.
    std::thread reader([&, fd = peer.get()] {
        auto deadline = Clock::now() + kPatience;
        while (received.size() < expected.size() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            char buffer[2048];
            // Not blocking here lets the loop reach its deadline check. A negative result means
            // nothing has come yet and goes round again, while 0 means the link's end was closed.
            ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
            if (n == 0) break;
        }
    });
    int result = link_write_text(link, data);
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(link.lost());
    // Compared as a plain truth value so that a failure prints two sizes and not 20 KB of text.
    EXPECT_TRUE(received == expected) << "received " << received.size() << " of " << expected.size() << " bytes";
}

TEST(LinkSocket, PeerClosingMarksTheLinkLostForGood) {
    auto [mine, peer] = socket_pair();
    Link link;
    ASSERT_EQ(link.open_socket(mine.get(), false), 1);
    write_fd(peer.get(), "bye");
    // Bytes already written survive the close, so the link should first deliver "bye" and then
    // meet the end of the stream. Asking for 10 bytes keeps read_link going until it does.
    peer.reset();

    std::string got;
    EXPECT_EQ(read_link(link, got, 10), -1);
    EXPECT_EQ(got, "bye"); // what came before the close is still delivered
    EXPECT_TRUE(link.lost());
    unsigned char buffer[16];
    EXPECT_EQ(link.read(buffer, sizeof buffer), -1);
    EXPECT_EQ(link_write_text(link, "x"), -1);
    EXPECT_EQ(link.carrier(), 0);
    // Lost is not the same as closed: the link still counts as a remote one, and every later read
    // or write fails, until close() is called.
    EXPECT_TRUE(link.remote_present());
}

TEST(LinkSocket, PeerResetDuringAWriteLosesTheLinkWithoutKillingTheProcess) {
    // The link must keep SIGPIPE from ending the editor, whatever the process
    // had set before.
    struct sigaction previous {};
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    // A test process that already ignored SIGPIPE would hide a link that fails to guard against
    // it. The default action is therefore set before opening, and the earlier one restored at the
    // end.
    sigaction(SIGPIPE, &fallback, &previous);

    auto [mine, peer] = tcp_pair();
    Link link;
    ASSERT_EQ(link.open_socket(mine.get(), false), 1);
    // Lingering switched on with a time of zero makes close drop the connection with a reset
    // instead of an orderly end. This needs real TCP, hence tcp_pair.
    linger abort_close{1, 0};
    setsockopt(peer.get(), SOL_SOCKET, SO_LINGER, &abort_close, sizeof abort_close);
    peer.reset(); // sends a reset

    std::string block(1 << 20, 'r');
    int result = 0;
    // A write may still succeed while the system takes the data into its buffers, so the test
    // repeats blocks of 1 MiB and stops at the first failure.
    for (int i = 0; i < 20 && result == 0; ++i) result = link_write_text(link, block);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(link.lost());
    EXPECT_EQ(link.carrier(), 0);
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(LinkSocket, PeerThatNeverReadsIsGivenUpAfterTheStallLimit) {
    auto [mine, peer] = socket_pair();
    Link link;
    ASSERT_EQ(link.open_socket(mine.get(), false), 1);
    link.set_stall_limit_ms(200);
    // At 4 MiB the block is far more than the socket buffers hold, so the write cannot finish
    // while nobody reads. The peer stays open throughout; the loss comes from the 200 ms limit and
    // not from a hang-up.
    std::string block(4 << 20, 's');
    EXPECT_EQ(link_write_text(link, block), -1);
    EXPECT_TRUE(link.lost());
}

TEST(LinkSocket, QueueGathersOutputUntilFlushedAndSendRawFlushesAtOnce) {
    auto [mine, peer] = socket_pair();
    Link link;
    ASSERT_EQ(link.open_socket(mine.get(), false), 1);
    link.send("ab", 2);
    link.send("cd", 2);
    EXPECT_EQ(read_now(peer.get()), "");
    EXPECT_EQ(link.queued(), 4u);
    link.flush();
    EXPECT_EQ(read_now(peer.get()), "abcd");

    link.send("<", 1);
    // send_raw must first push out what is queued, or the escape sequence would overtake the "<"
    // sent before it. beep below also arrives without a separate flush.
    link.send_raw("\x1b[0m");
    EXPECT_EQ(link.queued(), 0u);
    EXPECT_EQ(read_now(peer.get()), "<\x1b[0m");

    link.beep();
    EXPECT_EQ(read_now(peer.get()), "\x07");
}

TEST(LinkSocket, NothingReachesTheCallerAfterTheLinkIsLost) {
    auto [mine, peer] = socket_pair();
    Link link;
    ASSERT_EQ(link.open_socket(mine.get(), false), 1);
    link.send("queued", 6);
    // Six bytes are still queued when the link is lost. They have to be thrown away, not sent by
    // the next flush, so the queue is empty and the peer has received nothing.
    link.mark_lost();
    link.send_raw("\x1b[0m\x1b[2J\x1b[H");
    link.beep();
    link.flush();
    EXPECT_EQ(link.queued(), 0u);
    EXPECT_EQ(read_now(peer.get()), "");
    EXPECT_EQ(link.carrier(), 0);
}

TEST(LinkSocket, WaitReturnsWhenTheCallerOrTheConsoleHasInput) {
    // The waits below are long; they end early only through input.  The loose
    // bound merely turns a wait that ignores input into a failure instead of
    // a test that runs for minutes.
    constexpr int kLongWaitMs = 120000;
    auto [mine, peer] = socket_pair();
    Link link;
    ASSERT_EQ(link.open_socket(mine.get(), false), 1);

    write_fd(peer.get(), "k");
    auto start = Clock::now();
    link.wait(kLongWaitMs);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
    unsigned char buffer[8];
    // Taking the "k" out leaves the socket quiet, so the second wait can end early through the
    // console alone.
    EXPECT_EQ(link.read(buffer, sizeof buffer), 1);

    int console[2];
    ASSERT_EQ(pipe(console), 0);
    Fd console_read(console[0]);
    Fd console_write(console[1]);
    write_fd(console_write.get(), "c");
    // The console is a second descriptor that wait watches beside the caller's. The pipe already
    // holds a byte, so the wait should return at once.
    link.set_console(console_read.get());
    start = Clock::now();
    link.wait(kLongWaitMs);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
}

TEST(LinkOperations, OneLinkAtATimeAndClosingLeavesTheBoardsSocketOpen) {
    auto [mine, peer] = socket_pair();
    Link link;
    EXPECT_FALSE(link.remote_present());
    // A link that was never opened behaves like a session without a caller: the carrier is up,
    // reads give nothing, and writes succeed with their output dropped. Code using it thus needs
    // no special case.
    EXPECT_EQ(link.carrier(), 1);
    unsigned char buffer[8];
    EXPECT_EQ(link.read(buffer, sizeof buffer), 0);
    EXPECT_EQ(link.write("x", 1), 0);
    link.send_raw("nobody hears this");

    ASSERT_EQ(link_open_socket(link, mine.get(), true), 1);
    // A second opening is refused with 0 and leaves the first link working, as the checks after it
    // show.
    EXPECT_EQ(link_open_socket(link, mine.get(), true), 0); // already open
    EXPECT_EQ(link.kind(), LinkKind::socket);
    EXPECT_TRUE(link.remote_present());
    EXPECT_TRUE(link.telnet());
    link_send(link, "\xFF", 1);
    link_flush(link);
    EXPECT_EQ(read_fd(peer.get(), 2), "\xFF\xFF");

    link_close(link);
    EXPECT_FALSE(link.remote_present());
    EXPECT_EQ(link.kind(), LinkKind::none);
    // The descriptor belongs to whoever opened it, so closing the link must leave it usable for
    // the board. MSG_NOSIGNAL turns a broken connection into a failed call instead of a signal.
    EXPECT_EQ(send(mine.get(), "still", 5, MSG_NOSIGNAL), 5);
    EXPECT_EQ(read_fd(peer.get(), 5), "still");
}

TEST(LinkSocket, NegativeHandleOpensNothing) {
    Link link;
    // Opening returns 0 when it refuses and 1 when it succeeds; after a refusal the link stays as
    // if never opened.
    EXPECT_EQ(link.open_socket(-1, false), 0);
    EXPECT_FALSE(link.remote_present());
}

TEST(LinkSocket, HandleThatIsNoSocketIsLostOnFirstUse) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Fd read_end(fds[0]);
    Fd write_end(fds[1]);
    write_fd(write_end.get(), "x");
    Link link;
    // Opening accepts the number without checking what kind of descriptor it is. The first read
    // finds out and fails for good, although a byte is waiting in the pipe.
    ASSERT_EQ(link.open_socket(read_end.get(), false), 1);
    unsigned char buffer[8];
    EXPECT_EQ(link.read(buffer, sizeof buffer), -1);
    EXPECT_TRUE(link.lost());
}

// ------------------------------------------------------------ output queue

TEST(OutputQueue, PiecesLeaveTogetherUnlessTheyWouldOverflow) {
    // The queue holds 8192 bytes. 8000 + 192 just fits and leaves as one write; with 193 the sum
    // would be 8193, so the 8000 go first and the 193 wait for the final flush. A piece of 9000
    // can never fit, so it bypasses the buffer, but only after the 100 bytes ahead of it have
    // left.
    struct Case {
        const char* name;
        std::vector<size_t> pieces;
        std::vector<size_t> writes; // sizes of the writes, final flush included
    } cases[] = {
        {"small pieces share one write", {100, 200, 3}, {303}},
        {"exactly full", {8000, 192}, {8192}},
        {"one byte too many flushes first", {8000, 193}, {8000, 193}},
        {"oversized piece goes straight out after the queue", {100, 9000, 5}, {100, 9000, 5}},
        {"oversized piece alone", {9000}, {9000}},
        {"empty pieces write nothing", {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputQueue queue;
        std::vector<size_t> writes;
        std::string written;
        auto sink = [&](const unsigned char* data, size_t length) {
            writes.push_back(length);
            written.append(reinterpret_cast<const char*>(data), length);
        };
        std::string sent;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            // Each piece has its own letter, so the comparison of `written` with `sent` also
            // catches pieces that leave in the wrong order.
            std::string piece(c.pieces[i], static_cast<char>('a' + i));
            queue.put(piece.data(), piece.size(), sink);
            sent += piece;
        }
        queue.flush(sink);
        EXPECT_EQ(writes, c.writes);
        EXPECT_TRUE(written == sent);
        EXPECT_EQ(queue.size(), 0u);
    }
}

// ----------------------------------------------------------- standard streams

// Runs `child` in a forked process and returns its exit code (or 128 plus
// the signal that ended it).
template <class Body>
int run_child(Body child) {
    pid_t pid = fork();
    if (pid == 0) {
        // With the default action restored, a link that does not guard against SIGPIPE ends the
        // child, and the test sees 128 + 13 = 141 instead of an ordinary code.
        signal(SIGPIPE, SIG_DFL);
        // _exit skips the exit handlers and static destructors inherited from the test program,
        // which must run in the parent alone.
        _exit(child());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

TEST(LinkStdio, OpensOnUsableStreamsOfAnyKind) {
    TempDir dir;
    std::string file = dir.write("input.txt", "keys");
    struct Case {
        const char* name;
        enum { Pipe, Terminal, File, Closed } input, output;
        int expected;
    } cases[] = {
        {"pipes", Case::Pipe, Case::Pipe, 1},
        {"file in, pipe out", Case::File, Case::Pipe, 1},
        {"terminal in (a board's pseudo-terminal)", Case::Terminal, Case::Pipe, 1},
        {"terminal out", Case::Pipe, Case::Terminal, 1},
        {"closed in", Case::Closed, Case::Pipe, 0},
        {"closed out", Case::Pipe, Case::Closed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces descriptors 0 and 1, which would upset the test program's own
        // streams, so it runs in a child.
        int code = run_child([&] {
            auto attach = [&](int kind, int target) {
                int fds[2];
                switch (kind) {
                case Case::Pipe:
                    if (pipe(fds) != 0) return false;
                    // Input gets the reading end and output the writing end. The original
                    // descriptors stay open in the child, so the pipe is not broken when the link
                    // looks at it.
                    return dup2(target == 0 ? fds[0] : fds[1], target) == target;
                case Case::Terminal: {
                    // The master is left open on purpose, since closing it would hang up the
                    // terminal under test. O_NOCTTY keeps it from becoming the controlling
                    // terminal.
                    int master = posix_openpt(O_RDWR | O_NOCTTY);
                    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
                    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
                    return slave >= 0 && dup2(slave, target) == target;
                }
                case Case::File: {
                    int fd = open(file.c_str(), O_RDONLY);
                    return fd >= 0 && dup2(fd, target) == target;
                }
                case Case::Closed:
                    return true; // closed below, once no new descriptor can take its number
                }
                return false;
            };
            // 99 marks a failed setup, apart from the 0 and 1 that open_stdio returns as the exit
            // code.
            if (!attach(c.input, 0) || !attach(c.output, 1)) return 99;
            if (c.input == Case::Closed) ::close(0);
            if (c.output == Case::Closed) ::close(1);
            Link link;
            return link.open_stdio();
        });
        EXPECT_EQ(code, c.expected);
    }
}

TEST(LinkStdio, TalksOverPipesAndNoticesTheEndOfInput) {
    int to_child[2];
    int from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    Fd child_in(to_child[0]), parent_out(to_child[1]), parent_in(from_child[0]), child_out(from_child[1]);

    pid_t pid = fork();
    if (pid == 0) {
        // The child then closes its copies of the parent's ends. While it still held parent_out,
        // its own input could never come to an end, and the last check would run out of time.
        dup2(child_in.get(), 0);
        dup2(child_out.get(), 1);
        ::close(parent_out.get());
        ::close(parent_in.get());
        Link link;
        // Each step has its own exit code, 10 to 14, so a failure tells how far the child came.
        if (link.open_stdio() != 1) _exit(10);
        std::string got;
        if (read_link(link, got, 4) != 4) _exit(11);
        std::string reply = "echo:" + got;
        if (link_write_text(link, reply) != 0) _exit(12);
        // The parent closes its end now: the link must learn of it.
        std::string rest;
        // 1000 bytes will never come, so this loop can end properly only by the link reporting -1.
        // Running out of time would return a count and exit with 13.
        if (read_link(link, rest, 1000) != -1) _exit(13);
        _exit(link.lost() ? 0 : 14);
    }
    // With these copies closed, the parent's read sees the end of the pipe if the child dies
    // early, rather than waiting for the whole patience time.
    child_in.reset();
    child_out.reset();
    write_fd(parent_out.get(), bytes({'p', 0xFF, 0, 'g'})); // no telnet filtering on pipes
    // Nine bytes: five of "echo:" and the four that were sent, including 0xFF and NUL, which must
    // come back untouched.
    EXPECT_EQ(read_fd(parent_in.get(), 9), "echo:" + bytes({'p', 0xFF, 0, 'g'}));
    // This closes the last writing end, which is what the child's second read is waiting for.
    parent_out.reset();
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LinkStdio, FileInputIsReadToTheEndAndThenCountsAsLost) {
    TempDir dir;
    std::string file = dir.write("keys.txt", "typed ahead");
    int code = run_child([&] {
        int fd = open(file.c_str(), O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        // The output goes to the null device because open_stdio wants both streams usable, even
        // though this test checks input alone.
        if (fd < 0 || out < 0 || dup2(fd, 0) != 0 || dup2(out, 1) != 1) return 99;
        Link link;
        if (link.open_stdio() != 1) return 10;
        std::string got;
        // The file has 11 bytes and 100 are asked for, so read_link runs on to the end of the
        // file. The end gives -1, and the text read before it must still be in `got`.
        if (read_link(link, got, 100) != -1) return 11;
        return got == "typed ahead" ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
}

TEST(LinkStdio, WritingToAVanishedReaderLosesTheLinkInsteadOfEndingTheProcess) {
    int code = run_child([] {
        int fds[2];
        int in = open("/dev/null", O_RDONLY);
        if (pipe(fds) != 0 || in < 0 || dup2(in, 0) != 0 || dup2(fds[1], 1) != 1) return 99;
        ::close(fds[0]);
        ::close(fds[1]);
        // Both original ends are closed by now, so descriptor 1 leads into a pipe without a
        // reader. Writing there raises SIGPIPE, which run_child has set back to ending the
        // process, so the link must prevent that itself.
        Link link;
        if (link.open_stdio() != 1) return 10;
        if (link_write_text(link, "anyone?") != -1) return 11;
        return link.lost() ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
}

TEST(LinkStdio, BlockingPipeToAStalledReaderIsGivenUpButADrainedOneTakesEverything) {
    struct Case {
        const char* name;
        bool reader_drains;
        int expected;
    } cases[] = {
        {"reader never reads", false, 0},
        {"reader drains slowly", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = run_child([&] {
            alarm(20); // a write that blocks for good ends the child instead of the test run
            int fds[2];
            int in = open("/dev/null", O_RDONLY);
            // The reading end stays open in the child in both cases. The pipe is therefore stalled
            // and not broken, which is a different way for a write to fail.
            if (pipe(fds) != 0 || in < 0 || dup2(in, 0) != 0 || dup2(fds[1], 1) != 1) return 99;
            ::close(fds[1]);
            // 1 MiB is far more than a pipe holds, so the write has to wait for the reader several
            // times over.
            std::string block(1 << 20, 'p');
            std::thread drain;
            std::string got;
            if (c.reader_drains) {
                drain = std::thread([&] {
                    char buffer[4096];
                    for (;;) {
                        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
                        if (n <= 0) break;
                        got.append(buffer, static_cast<size_t>(n));
                        // At most 4096 bytes per round makes at least 256 rounds, about 51 ms of
                        // pauses in all: slow, but far from the limit of 10 seconds set for this
                        // case.
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                });
            }
            int result;
            bool lost;
            {
                // The link lives in this block alone, so its result and lost state are copied out
                // before it is destroyed and descriptor 1 is closed.
                Link link;
                if (link.open_stdio() != 1) return 10;
                // Only the stalled reader is meant to reach the limit.
                link.set_stall_limit_ms(c.reader_drains ? 10000 : 200);
                result = link_write_text(link, block);
                lost = link.lost();
            }
            if (!c.reader_drains) return result == -1 && lost ? 0 : 11;
            ::close(1); // the reader sees the end
            // Descriptor 1 was the last writing end, since the original was closed at the start;
            // otherwise the reader would never see the end and this join would hang. `got` may be
            // compared only after it.
            drain.join();
            return result == 0 && !lost && got == block ? 0 : 12;
        });
        EXPECT_EQ(code, c.expected);
    }
}

// -------------------------------------------------------------- serial port

struct PseudoTerminal {
    Fd master;
    std::string slave_name;
    PseudoTerminal() {
        master = Fd(posix_openpt(O_RDWR | O_NOCTTY));
        // The slave cannot be opened until grantpt and unlockpt have both succeeded on the master.
        if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) return;
        slave_name = ptsname(master.get());
    }
};

TEST(LinkSerial, PseudoTerminalCarriesRawBytesBothWays) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave_name.empty());
    Link link;
    ASSERT_EQ(link.open_serial_path(pty.slave_name.c_str(), 9600), 1);
    EXPECT_EQ(link.kind(), LinkKind::serial);
    EXPECT_EQ(link.carrier(), 1);

    // Line editing, signals, flow control and CR translation would each
    // change some of these.
    std::string keys = bytes({'a', '\r', 'b', 0x03, 0x11, 0x13, 0x7F, 0xFF, 0x04, '\n', 0x1A});
    write_fd(pty.master.get(), keys);
    std::string got;
    EXPECT_EQ(read_link(link, got, keys.size()), static_cast<int>(keys.size()));
    EXPECT_TRUE(got == keys) << testing::PrintToString(got);

    // No echo of the keys, no CR added to LF, 0xFF not doubled.
    std::string screen = bytes({'x', '\n', 0xFF, 'y'});
    EXPECT_EQ(link_write_text(link, screen), 0);
    // The keys were sent earlier, so an echo would lie ahead of these four bytes and spoil the
    // comparison.
    EXPECT_EQ(read_fd(pty.master.get(), screen.size()), screen);
}

TEST(LinkSerial, ClosingTheOtherSideDropsTheCarrier) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave_name.empty());
    Link link;
    ASSERT_EQ(link.open_serial_path(pty.slave_name.c_str(), 0), 1);
    EXPECT_EQ(link.carrier(), 1);
    // Closing the master hangs up the slave, which is the pseudo-terminal's way of dropping the
    // carrier.
    pty.master.reset();
    EXPECT_EQ(link.carrier(), 0);
    unsigned char buffer[8];
    EXPECT_EQ(link.read(buffer, sizeof buffer), 0); // a failing port reads nothing; the carrier tells
    EXPECT_FALSE(link.lost());
    link.mark_lost(); // what the key decoder does on carrier loss
    // The same read gave 0 a moment ago; being marked lost is what turns it into -1.
    EXPECT_EQ(link.read(buffer, sizeof buffer), -1);
    link.close();
    EXPECT_FALSE(link.remote_present());
    // After closing, the link is back in its unopened state, where the carrier counts as up
    // because there is no caller to lose.
    EXPECT_EQ(link.carrier(), 1);
}

TEST(LinkSerial, MissingDeviceOpensNothing) {
    TempDir dir;
    Link link;
    // The directory is newly made for this test, so no device can have this name. The numbered
    // form below refuses zero and negative ports in the same way, with 0 and no link opened.
    EXPECT_EQ(link.open_serial_path(dir.file("no-such-port").c_str(), 2400), 0);
    EXPECT_EQ(link.open_serial(0, 2400), 0);
    EXPECT_EQ(link.open_serial(-3, 0), 0);
    EXPECT_EQ(link.kind(), LinkKind::none);
}

} // namespace
