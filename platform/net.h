// TCP on the loopback address, for the test board that hands connections to
// the editor as a bulletin-board program does.
#pragma once

#include <cstddef>

#include "platform/handle.h"

// Listens on 127.0.0.1 at `port` (0: any free port).  Returns the listening
// handle (not inherited by children) and the port it got, or kNoHandle.
IoHandle net_listen_local(int port, int& port_out);
// Takes one waiting connection without waiting: its handle (not
// inherited, blocking), or kNoHandle when none is waiting.
IoHandle net_accept(IoHandle listener);
// Waits at most ms for `connection` to have something to read: 1 yes, 0 no.
int net_wait_readable(IoHandle connection, int ms);
// Sends every byte unless the peer is gone or nothing moves for a few
// seconds: true when all went out.
bool net_send_all(IoHandle connection, const void* data, size_t length);
// Takes what has arrived without waiting: count, 0 nothing, -1 closed or
// failed.
long net_receive(IoHandle connection, void* buffer, size_t size);
void net_close(IoHandle connection);
// Shuts the sending side: the peer reads the end of the data once all that
// was sent has arrived.
void net_shutdown_send(IoHandle connection);
// Ends the connection for everyone who holds it (an editor started on it
// too): both directions are shut, and every reader meets its end.
void net_hang_up(IoHandle connection);
