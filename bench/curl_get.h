// One libcurl GET into memory on a connection of its own: how the peers of the network
// benchmarks fetch, as every exchange of the library opens its own connection.
#ifndef FENWIX_BENCH_CURL_GET_H
#define FENWIX_BENCH_CURL_GET_H

#include <string>

namespace bench {

// False unless the GET ended with status 200. The body is copied once: the buffer takes the
// announced length when the first bytes arrive, as the library's exact buffer does. An https://
// url is fetched trusting caFile alone (CURLOPT_CAINFO, no CA folder), with a full handshake:
// the easy handle that could resume a session goes with the GET, and its session cache is off.
bool curlGet(const std::string& url, std::string* body, const std::string& caFile = {});

}  // namespace bench

#endif
