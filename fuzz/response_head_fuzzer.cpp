// Any bytes as a response on a plain connection, read as every exchange of the library reads
// one (response_reading.h).
#include "fed_connection.h"
#include "response_reading.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fenwix_fuzz::kMaxFedBytes) {
        return -1;
    }
    {
        fenwix_fuzz::FedConnection connection(data, size);
        fenwix_fuzz::dropBody(connection.input());
    }
    fenwix_fuzz::FedConnection connection(data, size);
    fenwix_fuzz::saveBody(connection.input(), data, size);
    return 0;
}
