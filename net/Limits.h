// How long and how much one HTTP exchange of the library may take, in one place.
//
// The durations are read when an exchange starts; tests shorten them with setLimits so that a
// time-out shows within a fraction of a second. The sizes bound what a peer can make a reader
// hold: past one, the exchange fails as a cut-off answer does.
#ifndef FENWIX_NET_LIMITS_H
#define FENWIX_NET_LIMITS_H

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace net {

struct Limits {
    // Connecting to the server (name resolution is not part of it and has no limit).
    std::chrono::milliseconds connect{15000};
    // Waiting for the next byte of the answer, or for room to send the request.
    std::chrono::milliseconds idle{15000};
    // The whole exchange, from its start, when its caller gives no deadline of its own.
    std::chrono::milliseconds exchange{60000};
};

const Limits& limits();
// Every exchange that starts later uses these. For tests; not while an exchange runs.
void setLimits(const Limits& changed);
// When an exchange that starts now must be over if its caller gives no deadline of its own.
std::chrono::steady_clock::time_point defaultDeadline();

// The status line and the header lines, with their line ends.
constexpr std::uint64_t kMaxHeadBytes = 64 * 1024;
// The update service's answer after its head.
constexpr std::uint64_t kMaxUpdateAnswerBytes = 1024 * 1024;
// An ad's archive: a larger announced body fails before any of it is read.
constexpr std::int64_t kMaxArchiveBytes = 256 * 1024 * 1024;

}  // namespace net

#endif
