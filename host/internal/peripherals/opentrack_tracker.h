// OpenTrack's "UDP over network" output as a head tracker: each pose is one 48-byte
// datagram of six doubles (x, y, z, yaw, pitch, roll); yaw gives the pan reading and
// pitch the tilt reading (opentrack_reading in tracker.h).
//
// A receiver thread takes the datagrams as they come, so that the socket is read while
// the program is not reading the card (the viewer's five-second calibration) and a
// flood of other datagrams cannot keep the receive queue full for long; each reading
// also takes what is still waiting, a bounded number of datagrams, so that it reflects
// everything that arrived before it. The newest pose wins.
#pragma once

#include <cstdint>
#include <string>

#include "pc/backend.h"

namespace hvr {

// The readings of the newest pose taken; the middle until one arrives.
struct opentrack_pose {
    uint8_t pan = 128;
    uint8_t tilt = 128;
};

// Most datagrams one reading takes from the socket: more than its receive queue holds,
// so that one reading crosses a queue full of garbage, and few enough that a flood that
// never lets the queue run dry costs a reading a couple of milliseconds at most.
constexpr int opentrack_datagrams_per_reading = 4096;

// Takes up to `limit` datagrams waiting on socket fd without waiting for more. Each
// datagram of exactly 48 bytes whose yaw and pitch are numbers replaces *pose; others
// are dropped. Returns the number of datagrams taken.
int opentrack_drain(int fd, int limit, opentrack_pose* pose);

// Receives poses on 127.0.0.1:port. Returns nullptr and sets *error when the port cannot
// be bound or the receiver cannot start.
tracker_backend* make_opentrack_tracker(long port, std::string* error);

}  // namespace hvr
