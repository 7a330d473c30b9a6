#include "platform/TlsSession.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE once the peer has gone;
// this one sends with MSG_NOSIGNAL, and otherwise does what that one does on a non-blocking
// socket: a call that would wait is marked to be made again.
int socketOf(BIO* bio) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

int socketWrite(BIO* bio, const char* data, int size) {
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t sent =
            ::send(socketOf(bio), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<int>(sent);
        }
        if (errno != EINTR) {
            if (wouldBlock()) {
                BIO_set_retry_write(bio);
            }
            return -1;
        }
    }
}

int socketRead(BIO* bio, char* data, int size) {
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t got = ::recv(socketOf(bio), data, static_cast<std::size_t>(size), 0);
        if (got >= 0) {
            return static_cast<int>(got);
        }
        if (errno != EINTR) {
            if (wouldBlock()) {
                BIO_set_retry_read(bio);
            }
            return -1;
        }
    }
}

long socketControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

// Made once and kept for the process, as OpenSSL keeps its own methods.
const BIO_METHOD* socketMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "fenwix");
        if (made != nullptr) {
            BIO_meth_set_write(made, socketWrite);
            BIO_meth_set_read(made, socketRead);
            BIO_meth_set_ctrl(made, socketControl);
        }
        return made;
    }();
    return method;
}

bool isAddress(const std::string& host) {
    unsigned char address[16];
    return ::inet_pton(AF_INET, host.c_str(), address) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The pinned certificates as the only roots: PEM text, or a PEM file's path. False when they
// hold no certificate.
bool trustPinned(SSL_CTX* context, const std::string& pinned) {
    if (pinned.rfind("-----BEGIN", 0) != 0) {
        return SSL_CTX_load_verify_locations(context, pinned.c_str(), nullptr) == 1;
    }
    if (pinned.size() > INT_MAX) {
        return false;
    }
    BIO* const text = BIO_new_mem_buf(pinned.data(), static_cast<int>(pinned.size()));
    if (text == nullptr) {
        return false;
    }
    X509_STORE* const store = SSL_CTX_get_cert_store(context);
    int added = 0;
    while (X509* certificate = PEM_read_bio_X509(text, nullptr, nullptr, nullptr)) {
        added += X509_STORE_add_cert(store, certificate) == 1 ? 1 : 0;
        X509_free(certificate);
    }
    BIO_free(text);
    return added > 0;
}

// A client context that checks the peer against the pinned certificates, or against the
// system's roots when none are pinned; null when it cannot be made.
SSL_CTX* newContext(const std::string& pinned) {
    SSL_CTX* const context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
        return nullptr;
    }
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        !(pinned.empty() ? SSL_CTX_set_default_verify_paths(context) == 1
                         : trustPinned(context, pinned))) {
        SSL_CTX_free(context);
        return nullptr;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    return context;
}

// The context of the sessions that trust the system's roots, with a reference for the caller.
// Reading the system's store (some hundred certificates) takes about 15 ms, several times a
// handshake on a near network, so it is read once and shared, and read again only when the
// variables OpenSSL finds it by (SSL_CERT_FILE, SSL_CERT_DIR) have changed. A pinned CA is small
// and read for each session, from its text or its file as the store names it then.
SSL_CTX* systemContext() {
    const char* const file = std::getenv(X509_get_default_cert_file_env());
    const char* const folder = std::getenv(X509_get_default_cert_dir_env());
    const std::string where =
        std::string(file != nullptr ? file : "") + '\n' + (folder != nullptr ? folder : "");
    static std::mutex guard;
    static SSL_CTX* shared = nullptr;
    static std::string sharedWhere;
    const std::lock_guard<std::mutex> lock(guard);
    if (shared == nullptr || where != sharedWhere) {
        SSL_CTX* const made = newContext(std::string());
        if (made == nullptr) {
            return nullptr;
        }
        // Sessions still open keep the old one through their own references.
        SSL_CTX_free(shared);
        shared = made;
        sharedWhere = where;
    }
    SSL_CTX_up_ref(shared);
    return shared;
}

TlsSession::Step stepOf(int error) {
    switch (error) {
        case SSL_ERROR_WANT_READ:
            return TlsSession::Step::wantRead;
        case SSL_ERROR_WANT_WRITE:
            return TlsSession::Step::wantWrite;
        default:
            return TlsSession::Step::failed;
    }
}

}  // namespace

struct TlsSession::State {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    // Once a step has failed no other is taken: the session is over.
    bool broken = false;

    ~State() {
        SSL_free(ssl);
        SSL_CTX_free(context);
    }

    // What the call that gave result means, the session broken when it failed.
    Step after(int result) {
        const Step step = stepOf(SSL_get_error(ssl, result));
        broken = step == Step::failed;
        return step;
    }
};

TlsSession::TlsSession(std::intptr_t socket, const std::string& host, const std::string& pinnedCa)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    const BIO_METHOD* const method = socketMethod();
    s.context = pinnedCa.empty() ? systemContext() : newContext(pinnedCa);
    if (method != nullptr && s.context != nullptr && !host.empty()) {
        s.ssl = SSL_new(s.context);
    }
    BIO* const bio = s.ssl != nullptr ? BIO_new(method) : nullptr;
    bool ready = bio != nullptr;
    if (ready) {
        BIO_set_data(bio, reinterpret_cast<void*>(socket));
        BIO_set_init(bio, 1);
        SSL_set_bio(s.ssl, bio, bio);
        SSL_set_mode(s.ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        SSL_set_connect_state(s.ssl);
        if (isAddress(host)) {
            ready = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(s.ssl), host.c_str()) == 1;
        } else {
            SSL_set_hostflags(s.ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            ready = SSL_set1_host(s.ssl, host.c_str()) == 1 &&
                    SSL_set_tlsext_host_name(s.ssl, host.c_str()) == 1;
        }
    }
    // What went wrong here is told by the failed handshake; nothing of it stays for the
    // thread's next OpenSSL call to misread.
    ERR_clear_error();
    s.broken = !ready;
}

TlsSession::~TlsSession() = default;

TlsSession::Step TlsSession::handshake() {
    if (state_->broken) {
        return Step::failed;
    }
    ERR_clear_error();
    const int result = SSL_connect(state_->ssl);
    // A handshake that ends is one whose certificate passed the check: SSL_VERIFY_PEER fails
    // every other.
    return result == 1 ? Step::done : state_->after(result);
}

TlsSession::Step TlsSession::read(char* buffer, std::size_t n, std::size_t* got) {
    *got = 0;
    if (state_->broken) {
        return Step::failed;
    }
    ERR_clear_error();
    const int result = SSL_read_ex(state_->ssl, buffer, n, got);
    if (result == 1) {
        return Step::done;
    }
    // The peer's close_notify: the end of the data, which the HTTP reading judges.
    if (SSL_get_error(state_->ssl, result) == SSL_ERROR_ZERO_RETURN) {
        return Step::done;
    }
    return state_->after(result);
}

TlsSession::Step TlsSession::write(const char* buffer, std::size_t n, std::size_t* sent) {
    *sent = 0;
    if (state_->broken) {
        return Step::failed;
    }
    ERR_clear_error();
    const int result = SSL_write_ex(state_->ssl, buffer, n, sent);
    return result == 1 ? Step::done : state_->after(result);
}

std::size_t TlsSession::pending() const {
    return state_->broken || state_->ssl == nullptr
               ? 0
               : static_cast<std::size_t>(SSL_pending(state_->ssl));
}

}  // namespace platform
