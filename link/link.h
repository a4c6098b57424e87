// The caller link: the one byte stream between the editor and the caller, a
// socket handed over by the board, the process's standard input and output,
// or a serial port.  Reads never wait; writes go through the output queue and
// wait only while the connection is full.  A connection that fails is marked
// lost for good and everything after that is discarded quietly, so callers
// need not check every write.
#pragma once

#include <cstddef>
#include <cstdint>

#include <array>

#include "link/cp437.h"
#include "link/output_queue.h"
#include "platform/link_io.h"
#include "link/telnet.h"
#include "util/clock.h"

enum class LinkKind { none = 0, socket = 1, stdio = 2, serial = 3 };

class Link {
public:
    // A sending side that accepts no byte at all for this long counts as lost:
    // a caller that stops reading must not hold the editor past its idle
    // time-out forever.
    static constexpr int kStallLimitMs = 120000;
    // A serial port that takes no byte for this long counts as lost.
    static constexpr int kSerialWriteLimitMs = 5000;

    // The link measures its stall limits and pauses on `clock`; the default
    // is the system's.
    Link() : clock_(system_clock_) {}
    explicit Link(Clock& clock) : clock_(clock) {}
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Each open returns 1, or 0 when the link can't be opened or a link is
    // already open.  Opening starts with a clean state (not lost, telnet
    // filter at rest, queue empty).
    int open_socket(int32_t handle, bool telnet);
    int open_stdio();
    int open_serial(int port, long bps);
    int open_serial_path(const char* path, long bps);

    // Takes what has arrived, telnet commands removed: count (0 = nothing),
    // -1 when the link is lost.  Never waits.
    int read(void* buffer, int size);
    // Writes all bytes, bypassing the queue: 0, or -1 when the link is lost.
    // Without a link, or for a length of 0 or less, does nothing and gives 0.
    int write(const void* data, long length);
    // 1 while the caller is connected, 0 when the link is lost or a serial
    // port's carrier is gone.  Without a link: 1.
    int carrier();
    // Returns as soon as input may be waiting on the link or on the local
    // console (see set_console), or after ms milliseconds.  Never waits
    // longer than 50 ms at a stretch between looks.
    void wait(int ms);
    void close();

    void send(const void* data, size_t length);
    void flush();
    // When a caller is connected: queues the text and flushes at once.
    void send_raw(const char* text);
    // The bell: BEL to the caller when one is connected, and the system beep
    // when the local console is present.
    void beep();

    // Input of the local console while it is present, kNoHandle when not:
    // wait wakes on its input and beep sounds there too.
    void set_console(IoHandle console) { console_ = console; }
    // The caller's terminal speaks UTF-8: everything written from now on is
    // code page 437 turned into UTF-8 on its way out, and what is read is
    // UTF-8 turned into code page 437; a typed character that has no such
    // form, or bytes that are no UTF-8, are refused with a beep.
    void set_utf8(bool on) { utf8_ = on; }
    bool utf8() const { return utf8_; }
    void mark_lost() { lost_ = true; }
    bool lost() const { return lost_; }
    bool telnet() const { return telnet_; }
    LinkKind kind() const { return kind_; }
    bool remote_present() const { return kind_ != LinkKind::none; }
    // The standard streams are the caller's, on the terminal the process
    // was started from: that terminal is the board's, not the sysop's.
    bool on_controlling_terminal() const;
    size_t queued() const { return queue_.size(); }
    void set_stall_limit_ms(int ms) { stall_limit_ms_ = ms; }

private:
    int lose();
    int read_bytes(unsigned char* bytes, int size);
    int write_bytes(const unsigned char* data, size_t length);
    int write_socket(const unsigned char* data, size_t length);
    int write_stream(IoHandle handle, const unsigned char* data, size_t length, int limit_ms);
    int send_extra_iac();
    int32_t elapsed_since(uint32_t start) { return static_cast<int32_t>(clock_.now_ms() - start); }

    LinkKind kind_ = LinkKind::none;
    IoHandle socket_ = kNoHandle;
    IoHandle input_ = kNoHandle;
    IoHandle output_ = kNoHandle;
    IoHandle console_ = kNoHandle;
    TerminalModes terminal_modes_; // of a caller's terminal on the standard streams
    bool telnet_ = false;
    bool lost_ = false;
    bool utf8_ = false;
    Utf8Input utf8_input_;
    int stall_limit_ms_ = kStallLimitMs;
    TelnetFilter filter_;
    OutputQueue queue_;
    // A queue's worth of code page 437 in UTF-8, so that an update still
    // leaves in one write.
    std::array<unsigned char, OutputQueue::kCapacity * kUtf8MaxPerByte> utf8_buffer_{};
    SystemClock system_clock_;
    Clock& clock_;
};

// The operations by their configuration names, as thin calls on a link.

// Takes over a connected socket inherited from the board (the handle is
// recorded unchecked; its first use tells whether it works).  `telnet` starts
// the doubling of 0xFF on output at once; otherwise it starts with the first
// telnet command received.  1 opened, 0 failed.
inline int link_open_socket(Link& link, int32_t handle, bool telnet) { return link.open_socket(handle, telnet); }
// Standard input and output, whatever they are (pipes, a socket, a board's
// pseudo-terminal, set to pass bytes unchanged until the link closes);
// refused when either stream is closed.
inline int link_open_stdio(Link& link) { return link.open_stdio(); }
// Serial port `port` (1 = the first); bps above 0 sets the speed, 0 keeps it.
inline int link_open_serial(Link& link, int port, long bps) { return link.open_serial(port, bps); }

// Closes a serial port; a socket or the standard streams belong to the board
// and stay open.  Afterwards no link is open.
inline void link_close(Link& link) { link.close(); }

// The output queue: link_send appends (writing the queue out first when the
// piece would not fit), link_flush writes the queue out.
inline void link_send(Link& link, const void* data, size_t length) { link.send(data, length); }
inline void link_flush(Link& link) { link.flush(); }
