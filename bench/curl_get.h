// One libcurl GET into memory on a connection of its own: how the peers of the network
// benchmarks fetch, as every exchange of the library opens its own connection.
#ifndef FENWIX_BENCH_CURL_GET_H
#define FENWIX_BENCH_CURL_GET_H

#include <string>

namespace bench {

// False unless the GET ended with status 200. The body is copied once: the buffer takes the
// announced length when the first bytes arrive, as the library's exact buffer does.
bool curlGet(const std::string& url, std::string* body);

}  // namespace bench

#endif
