// The network limits shortened for one test, so that a time-out shows within a fraction of a
// second; the limits in force before come back when the object goes.
#ifndef FENWIX_TESTS_NET_SHORT_LIMITS_H
#define FENWIX_TESTS_NET_SHORT_LIMITS_H

#include "net/Limits.h"

#include <chrono>

namespace net_test {

class ShortLimits {
public:
    explicit ShortLimits(std::chrono::milliseconds connect = std::chrono::milliseconds(300),
                         std::chrono::milliseconds idle = std::chrono::milliseconds(300),
                         std::chrono::milliseconds exchange = std::chrono::milliseconds(1500))
        : saved_(net::limits()) {
        net::setLimits({connect, idle, exchange});
    }
    ShortLimits(const ShortLimits&) = delete;
    ShortLimits& operator=(const ShortLimits&) = delete;
    ~ShortLimits() { net::setLimits(saved_); }

private:
    net::Limits saved_;
};

}  // namespace net_test

#endif
