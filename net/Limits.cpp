#include "net/Limits.h"

namespace net {
namespace {

// Constant-initialised: the defaults hold from the library's start, whatever the order of
// static initialisation.
Limits current;

}  // namespace

const Limits& limits() {
    return current;
}

void setLimits(const Limits& changed) {
    current = changed;
}

std::chrono::steady_clock::time_point defaultDeadline() {
    return std::chrono::steady_clock::now() + limits().exchange;
}

}  // namespace net
