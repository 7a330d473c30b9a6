// A TLS connection whose server sent exactly the given bytes inside the session and then ended
// it: what a reader of the library sees of an https:// server that answers with those bytes.
// The server is OpenSSL on one end of a connected socket pair, with a certificate for localhost
// made once when the fuzzer starts; the other end is read by the library's input stream through
// its TLS channel (net/TlsChannel.h), pinned to that certificate, as an https:// exchange reads.
// Both sides run on the calling thread: the handshake is stepped on both in turn, then the
// server writes the bytes in records of changing sizes, so that a line or a body crosses their
// boundaries, and ends the session with close_notify or, cut off, without it.
#ifndef FENWIX_FUZZ_FED_TLS_CONNECTION_H
#define FENWIX_FUZZ_FED_TLS_CONNECTION_H

#include "core/Socket.h"
#include "net/TlsChannel.h"

#include <ace/SOCK_Stream.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

namespace fenwix_fuzz {

// Inputs up to this size, with their records' overhead, fit into the socket's buffer, so the
// server writes them whole before the client reads.
constexpr std::size_t kMaxTlsFedBytes = 64 * 1024;

// The server's side: its context with a self-signed certificate for localhost, and that
// certificate as PEM text, the client's only root.
class TlsServerIdentity {
public:
    static const TlsServerIdentity& get() {
        static const TlsServerIdentity identity;
        return identity;
    }

    SSL_CTX* context() const { return context_; }
    const std::string& certificatePem() const { return pem_; }

private:
    TlsServerIdentity() {
        EVP_PKEY* const key = EVP_EC_gen("P-256");
        X509* const certificate = X509_new();
        X509_NAME* const name =
            certificate != nullptr ? X509_get_subject_name(certificate) : nullptr;
        X509V3_CTX extensions;
        X509V3_set_ctx_nodb(&extensions);
        X509V3_set_ctx(&extensions, certificate, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* const names =
            certificate != nullptr
                ? X509V3_EXT_conf_nid(nullptr, &extensions, NID_subject_alt_name, "DNS:localhost")
                : nullptr;
        context_ = SSL_CTX_new(TLS_server_method());
        BIO* const text = BIO_new(BIO_s_mem());
        char* bytes = nullptr;
        const bool made =
            key != nullptr && names != nullptr && context_ != nullptr && text != nullptr &&
            X509_set_version(certificate, 2) == 1 &&
            ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(certificate), 2 * 86400) != nullptr &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                                       0) == 1 &&
            X509_set_issuer_name(certificate, name) == 1 &&
            X509_set_pubkey(certificate, key) == 1 && X509_add_ext(certificate, names, -1) == 1 &&
            X509_sign(certificate, key, EVP_sha256()) > 0 &&
            SSL_CTX_use_certificate(context_, certificate) == 1 &&
            SSL_CTX_use_PrivateKey(context_, key) == 1 &&
            PEM_write_bio_X509(text, certificate) == 1;
        const long length = made ? BIO_get_mem_data(text, &bytes) : 0;
        pem_.assign(bytes != nullptr ? bytes : "", static_cast<std::size_t>(length));
        BIO_free(text);
        X509_EXTENSION_free(names);
        X509_free(certificate);
        EVP_PKEY_free(key);
        if (!made) {
            std::abort();
        }
    }

    SSL_CTX* context_ = nullptr;
    std::string pem_;
};

class FedTlsConnection {
public:
    enum class End { closeNotify, cutOff };

    FedTlsConnection(const std::uint8_t* data, std::size_t size, End end) {
        int ends[2];
        if (size > kMaxTlsFedBytes ||
            ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
            std::abort();
        }
        const int buffer = 4 * static_cast<int>(kMaxTlsFedBytes);
        ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        const TlsServerIdentity& identity = TlsServerIdentity::get();
        channel_ =
            std::make_unique<net::TlsChannel>(ends[0], "localhost", identity.certificatePem());
        SSL* const server = SSL_new(identity.context());
        if (server == nullptr || SSL_set_fd(server, ends[1]) != 1) {
            std::abort();
        }
        SSL_set_accept_state(server);
        shakeHands(server);
        serve(server, data, size);
        if (end == End::closeNotify && SSL_shutdown(server) < 0) {
            std::abort();
        }
        SSL_free(server);
        ::close(ends[1]);
        stream_.set_handle(ends[0]);
        input_ = new core::SocketInputStream(&stream_, nullptr);
        input_->setChannel(channel_.get());
    }
    FedTlsConnection(const FedTlsConnection&) = delete;
    FedTlsConnection& operator=(const FedTlsConnection&) = delete;
    ~FedTlsConnection() {
        core::releaseAndDelete(input_);
        stream_.close();
    }

    core::SocketInputStream& input() { return *input_; }

private:
    // Client and server in turn until both are through; each flight fits into the socket's
    // buffer, so neither waits for the other.
    void shakeHands(SSL* server) {
        bool clientDone = false;
        bool serverDone = false;
        for (int round = 0; round < 16 && !(clientDone && serverDone); ++round) {
            if (!clientDone) {
                const core::ChannelStep step = channel_->open();
                clientDone = step.kind == core::ChannelStep::kMoved;
                if (step.kind == core::ChannelStep::kEnded) {
                    std::abort();
                }
            }
            if (!serverDone) {
                const int result = SSL_accept(server);
                serverDone = result == 1;
                if (result != 1 && SSL_get_error(server, result) != SSL_ERROR_WANT_READ) {
                    std::abort();
                }
            }
        }
        if (!clientDone || !serverDone) {
            std::abort();
        }
    }

    // The bytes in records of a repeating cycle of sizes, from one byte to a whole record.
    static void serve(SSL* server, const std::uint8_t* data, std::size_t size) {
        static const std::size_t kRecordSizes[] = {5, 1, 4096, 200, 16384, 2};
        for (std::size_t next = 0; size > 0; next = (next + 1) % std::size(kRecordSizes)) {
            const std::size_t piece = std::min(size, kRecordSizes[next]);
            std::size_t written = 0;
            if (SSL_write_ex(server, data, piece, &written) != 1 || written != piece) {
                std::abort();
            }
            data += piece;
            size -= piece;
        }
    }

    std::unique_ptr<net::TlsChannel> channel_;
    ACE_SOCK_Stream stream_;
    core::SocketInputStream* input_ = nullptr;
};

}  // namespace fenwix_fuzz

#endif
