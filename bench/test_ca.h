// The certificates of the benchmarks over TLS: a CA made for this run alone (openssl req and
// x509, ECDSA P-256 keys, valid for two days) and a server certificate it signs for 127.0.0.1
// and localhost, which nginx serves. Nothing outside this run trusts the CA: both sides of a
// benchmark are given its certificate file as their only root (the library's pinned CA,
// libcurl's CURLOPT_CAINFO). Made on first use, removed when the program ends.
#ifndef FENWIX_BENCH_TEST_CA_H
#define FENWIX_BENCH_TEST_CA_H

#include <string>

namespace bench {

class TestCa {
public:
    static const TestCa& get();

    // Empty when the files are ready; otherwise why they are not.
    const std::string& error() const { return error_; }
    // The CA's certificate (PEM), and the server's certificate and key for nginx.
    std::string caFile() const { return dir_ + "/ca.pem"; }
    std::string certificateFile() const { return dir_ + "/server.pem"; }
    std::string keyFile() const { return dir_ + "/server.key"; }

private:
    TestCa();
    ~TestCa();

    std::string dir_;
    std::string error_;
};

}  // namespace bench

#endif
