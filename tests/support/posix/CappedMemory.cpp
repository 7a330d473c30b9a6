#include "tests/support/CappedMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace fenwix_test {

void exitWithCappedMemory(const std::function<bool()>& step, std::size_t headroom) {
    std::ifstream status("/proc/self/status");
    std::string field;
    rlim_t inUseKilobytes = 0;
    while (status >> field) {
        if (field == "VmSize:") {
            status >> inUseKilobytes;
        }
    }
    const rlim_t limit = inUseKilobytes * 1024 + headroom;
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    _exit(step() ? 0 : 1);
}

}  // namespace fenwix_test
