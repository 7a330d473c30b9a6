// nginx serving a document root over TLS for tests of the library's https:// exchanges, with a
// server certificate of the kind a case asks for, made for the test by OpenSSL's `openssl req`
// and `openssl x509` from a CA of the test's own. That CA is trusted nowhere but where a test
// names it: as the pinned CA (caFile(), caText()) or as SSL_CERT_FILE.
//
//     TlsSite site(TlsSite::Certificate::good);
//     site.put("/a.txt", "bytes");
//     ... the client fetches site.url("/a.txt"), pinning site.caFile() ...
//
// Every site answers a POST to /report with 200 and "taken", without a file behind it.
//
// On Linux each site is its own NginxServer (tests/support/NginxServer.h) with its folder of
// certificates, made when it starts. On Windows the test programs cannot run openssl or nginx
// themselves (NginxServer.h tells why): tools/windows/run-tests.sh makes the certificates and
// serves TLS slots, two of each kind, which a site claims as NginxServer claims its slots.
#ifndef FENWIX_TESTS_SUPPORT_TLS_SITE_H
#define FENWIX_TESTS_SUPPORT_TLS_SITE_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace fenwix_test {

class TlsSite {
public:
    enum class Certificate {
        // Signed by the test CA for localhost and 127.0.0.1, valid from now for a day.
        good,
        // The same, but for other.example alone.
        wrongHost,
        // Signed by the test CA for localhost, its last valid day yesterday.
        expired,
        // For localhost, signed by its own key.
        selfSigned,
        // For localhost, signed by a second CA that nothing trusts.
        otherCa,
    };

    explicit TlsSite(Certificate certificate);
#ifndef _WIN32
    // With serverLines added to nginx's server block (a location, say).
    TlsSite(Certificate certificate, const std::string& serverLines);
#endif
    TlsSite(const TlsSite&) = delete;
    TlsSite& operator=(const TlsSite&) = delete;
    ~TlsSite();

    int port() const;
    // "https://localhost:<port>" followed by path, which starts with a slash.
    std::string url(const std::string& path) const;
    void put(const std::string& path, const std::string& bytes) const;
    // The test CA's certificate: its PEM file, and that file's text.
    const std::string& caFile() const;
    std::string caText() const;
    // As NginxServer::requests.
    std::vector<std::string> requests(std::size_t atLeast = 0) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace fenwix_test

#endif
