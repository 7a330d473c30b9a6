// Any bytes as a response head: the reader may only stop with EOFException, never crash, hang,
// leak or end the process.
#include "fed_connection.h"
#include "net/Http.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fenwix_fuzz::kMaxFedBytes) {
        return -1;
    }
    fenwix_fuzz::FedConnection connection(data, size);
    net::ResponseHead head;
    try {
        net::readResponseHead(connection.input(), &head);
    } catch (const core::EOFException&) {
        // The head ended early: what was read so far stays in head.
    }
    return 0;
}
