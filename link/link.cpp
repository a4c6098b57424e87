#include "link/link.h"

#include <algorithm>
#include <cstring>

#include "platform/link_io.h"
#include "platform/platform.h"

namespace {

constexpr int kSocketRetryWaitMs = 100; // a full socket is looked at again this often
constexpr int kIacRetryPauseMs = 10;
constexpr int kConsoleLookMs = 10; // the console is looked at this often while waiting
constexpr int kSocketLookMs = 50;

} // namespace

Link::~Link() { close(); }

int Link::open_socket(int32_t handle, bool telnet) {
    if (kind_ != LinkKind::none || handle < 0) return 0;
    linkio_guard_broken_pipe();
    socket_ = linkio_adopt_socket(handle);
    kind_ = LinkKind::socket;
    telnet_ = telnet;
    lost_ = false;
    filter_.reset();
    queue_.clear();
    return 1;
}

int Link::open_stdio() {
    if (kind_ != LinkKind::none) return 0;
    IoHandle input = linkio_stdin();
    IoHandle output = linkio_stdout();
    if (!linkio_valid(input) || !linkio_valid(output)) return 0;
    // A board that runs its doors on a pseudo-terminal: the caller's bytes
    // must reach the editor as typed, not echoed, edited or turned into
    // signals, and the editor's must reach the caller as sent.  A terminal
    // that can't be set so (a Windows console, the sysop's) is no link.
    if (linkio_is_terminal(input) && !linkio_make_raw(input, terminal_modes_)) return 0;
    linkio_guard_broken_pipe();
    input_ = input;
    output_ = output;
    kind_ = LinkKind::stdio;
    telnet_ = false;
    lost_ = false;
    filter_.reset();
    queue_.clear();
    return 1;
}

bool Link::on_controlling_terminal() const {
    return kind_ == LinkKind::stdio && (linkio_is_controlling_terminal(input_) || linkio_is_controlling_terminal(output_));
}

int Link::open_serial(int port, long bps) {
    char path[64];
    if (!linkio_serial_device(port, path, sizeof path)) return 0;
    return open_serial_path(path, bps);
}

int Link::open_serial_path(const char* path, long bps) {
    if (kind_ != LinkKind::none) return 0;
    IoHandle port = linkio_open_serial(path, bps);
    if (port == kNoHandle) return 0;
    linkio_guard_broken_pipe();
    input_ = port;
    output_ = port;
    kind_ = LinkKind::serial;
    telnet_ = false;
    lost_ = false;
    filter_.reset();
    queue_.clear();
    return 1;
}

int Link::lose() {
    lost_ = true;
    return -1;
}

int Link::read(void* buffer, int size) {
    if (lost_) return -1;
    if (buffer == nullptr || size <= 0) return 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    int got = read_bytes(bytes, size);
    if (got <= 0 || !utf8_) return got;
    int refused = 0;
    got = utf8_input_.decode(bytes, got, refused);
    if (refused > 0) beep();
    return got;
}

int Link::read_bytes(unsigned char* bytes, int size) {
    switch (kind_) {
    case LinkKind::socket: {
        int ready = linkio_poll_readable(socket_, 0);
        if (ready < 0) return lose();
        if (ready == 0) return 0;
        long got = linkio_recv(socket_, bytes, static_cast<size_t>(size));
        if (got == kIoAgain) return 0;
        if (got <= 0) return lose(); // an error, or the peer closed the connection
        return static_cast<int>(filter_.filter(bytes, static_cast<size_t>(got), telnet_));
    }
    case LinkKind::stdio: {
        long waiting = linkio_bytes_waiting(input_);
        if (waiting < 0) return lose();
        if (waiting == 0) return 0;
        long got = linkio_read(input_, bytes, static_cast<size_t>(std::min<long>(waiting, size)));
        if (got == kIoAgain) return 0;
        if (got <= 0) return lose();
        return static_cast<int>(got);
    }
    case LinkKind::serial: {
        // A port that fails to read is not taken for a lost caller: the
        // carrier says when the caller has gone.
        long got = linkio_serial_read(input_, bytes, static_cast<size_t>(size));
        return got > 0 ? static_cast<int>(got) : 0;
    }
    case LinkKind::none:
        break;
    }
    return 0;
}

int Link::write(const void* data, long length) {
    if (lost_) return -1;
    if (kind_ == LinkKind::none || length <= 0 || data == nullptr) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t count = static_cast<size_t>(length);
    if (!utf8_) return write_bytes(bytes, count);
    while (count > 0) {
        size_t used = 0;
        size_t encoded = utf8_from_cp437(bytes, count, used, utf8_buffer_.data(), utf8_buffer_.size());
        if (write_bytes(utf8_buffer_.data(), encoded) < 0) return -1;
        bytes += used;
        count -= used;
    }
    return 0;
}

int Link::write_bytes(const unsigned char* bytes, size_t count) {
    switch (kind_) {
    case LinkKind::socket:
        return write_socket(bytes, count);
    case LinkKind::stdio:
        return write_stream(output_, bytes, count, stall_limit_ms_);
    case LinkKind::serial:
        return write_stream(output_, bytes, count, kSerialWriteLimitMs);
    case LinkKind::none:
        break;
    }
    return 0;
}

int Link::write_socket(const unsigned char* data, size_t length) {
    uint32_t progress = clock_.now_ms();
    while (length > 0) {
        size_t chunk = telnet_chunk_length(data, length, telnet_);
        long sent = linkio_send(socket_, data, chunk);
        if (sent == kIoAgain) {
            if (elapsed_since(progress) >= stall_limit_ms_ || platform_stop_requested()) return lose();
            linkio_poll_writable(socket_, kSocketRetryWaitMs);
            continue;
        }
        if (sent <= 0) return lose();
        progress = clock_.now_ms();
        size_t done = static_cast<size_t>(sent);
        // A whole chunk that ends in 0xFF ends in the one 0xFF it may hold;
        // a partial send leaves that 0xFF for the next pass.
        if (done == chunk && telnet_ && data[chunk - 1] == kTelnetIac && send_extra_iac() < 0) return -1;
        data += done;
        length -= done;
    }
    return 0;
}

// The second byte of a doubled 0xFF.  Unlike the bytes around it, it is not
// part of the caller's data, so it is sent on its own.  A failure here loses
// the link: going on would leave a lone 0xFF that the peer reads as the start
// of a telnet command.
int Link::send_extra_iac() {
    uint32_t start = clock_.now_ms();
    for (;;) {
        long sent = linkio_send(socket_, &kTelnetIac, 1);
        if (sent == 1) return 0;
        if (sent != kIoAgain || elapsed_since(start) >= stall_limit_ms_ || platform_stop_requested()) return lose();
        clock_.sleep_ms(kIacRetryPauseMs);
    }
}

int Link::write_stream(IoHandle handle, const unsigned char* data, size_t length, int limit_ms) {
    uint32_t progress = clock_.now_ms();
    while (length > 0) {
        long written = kind_ == LinkKind::serial ? linkio_serial_write(handle, data, length)
                                                 : linkio_write(handle, data, length);
        if (written == kIoAgain) {
            int32_t waited = elapsed_since(progress);
            if (waited >= limit_ms || platform_stop_requested()) return lose();
            linkio_poll_writable(handle, std::min<int32_t>(kSocketRetryWaitMs, limit_ms - waited));
            continue;
        }
        if (written <= 0) return lose();
        progress = clock_.now_ms();
        data += written;
        length -= static_cast<size_t>(written);
    }
    return 0;
}

int Link::carrier() {
    if (kind_ == LinkKind::none) return 1;
    if (lost_) return 0;
    if (kind_ == LinkKind::serial) return linkio_carrier(input_);
    return 1;
}

void Link::wait(int ms) {
    uint32_t start = clock_.now_ms();
    // Sockets and pipes are watched together with the console; a serial port
    // is only read by the key decoder's regular look (at least every 10 ms).
    IoHandle watched = kNoHandle;
    if (!lost_) {
        if (kind_ == LinkKind::socket) watched = socket_;
        if (kind_ == LinkKind::stdio) watched = input_;
    }
    int step_limit = console_ != kNoHandle || kind_ != LinkKind::socket ? kConsoleLookMs : kSocketLookMs;
    for (;;) {
        if (platform_stop_requested()) return;
        int remaining = ms - static_cast<int>(elapsed_since(start));
        int step = std::clamp(remaining, 0, step_limit);
        if (linkio_wait_input(console_, watched, step) != 0) return;
        if (elapsed_since(start) >= ms) return;
    }
}

void Link::close() {
    if (kind_ == LinkKind::serial) linkio_close(input_);
    if (kind_ == LinkKind::stdio) linkio_restore_modes(input_, terminal_modes_);
    kind_ = LinkKind::none;
    socket_ = input_ = output_ = kNoHandle;
}

void Link::send(const void* data, size_t length) {
    queue_.put(data, length, [this](const unsigned char* bytes, size_t count) {
        write(bytes, static_cast<long>(count));
    });
}

void Link::flush() {
    queue_.flush([this](const unsigned char* bytes, size_t count) { write(bytes, static_cast<long>(count)); });
}

void Link::send_raw(const char* text) {
    if (!remote_present() || text == nullptr) return;
    send(text, std::strlen(text));
    flush();
}

void Link::beep() {
    if (remote_present()) send_raw("\x07");
    if (console_ != kNoHandle) console_beep();
}
