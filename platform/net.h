// TCP on the loopback address, for the test board that hands connections to
// the editor as a bulletin-board program does.
#pragma once

#include <cstddef>

// Listens on 127.0.0.1 at `port` (0: any free port).  Returns the listening
// descriptor (close-on-exec) and the port it got, or -1.
int net_listen_local(int port, int& port_out);
// Takes one waiting connection without waiting: its descriptor
// (close-on-exec, blocking), or -1 when none is waiting.
int net_accept(int listen_fd);
// Waits at most ms for `fd` to have something to read: 1 yes, 0 no.
int net_wait_readable(int fd, int ms);
// Sends every byte unless the peer is gone or nothing moves for a few
// seconds: true when all went out.
bool net_send_all(int fd, const void* data, size_t length);
// Takes what has arrived without waiting: count, 0 nothing, -1 closed or
// failed.
long net_receive(int fd, void* buffer, size_t size);
void net_close(int fd);
// Shuts the sending side: the peer reads the end of the data once all that
// was sent has arrived.
void net_shutdown_send(int fd);
