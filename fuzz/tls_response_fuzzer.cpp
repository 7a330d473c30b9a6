// Any bytes as a response inside a TLS session, read as every https:// exchange of the library
// reads one (response_reading.h): through the library's TLS channel, in records of changing
// sizes, ended with close_notify (the body dropped) and cut off without it (the body saved).
#include "fed_tls_connection.h"
#include "response_reading.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fenwix_fuzz::FedTlsConnection;
    if (size > fenwix_fuzz::kMaxTlsFedBytes) {
        return -1;
    }
    {
        FedTlsConnection connection(data, size, FedTlsConnection::End::closeNotify);
        fenwix_fuzz::dropBody(connection.input());
    }
    FedTlsConnection connection(data, size, FedTlsConnection::End::cutOff);
    fenwix_fuzz::saveBody(connection.input(), data, size);
    return 0;
}
