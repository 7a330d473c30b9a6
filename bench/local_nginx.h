// Debian's nginx serving one folder on 127.0.0.1 and a free port, for the benchmarks that talk
// to a real web server on loopback. Its configuration, pid file, log and temporary folders live
// in a folder of its own under the system's temporary folder; the server is stopped and waited
// for, and that folder removed, when the object goes.
#ifndef FENWIX_BENCH_LOCAL_NGINX_H
#define FENWIX_BENCH_LOCAL_NGINX_H

#include <sys/types.h>

#include <string>

class LocalNginx {
public:
    // The files nginx serves TLS with: a certificate (PEM, its chain after it) and its key.
    struct Certificate {
        std::string certificateFile;
        std::string keyFile;
    };

    // Serves root at "/": static files, sendfile on, no access log.
    explicit LocalNginx(const std::string& root);
    // The same over TLS with certificate, with nginx's TLS defaults (TLS 1.2 and 1.3, its
    // ciphers, session tickets offered).
    LocalNginx(const std::string& root, const Certificate& certificate);
    LocalNginx(const LocalNginx&) = delete;
    LocalNginx& operator=(const LocalNginx&) = delete;
    ~LocalNginx();

    // Empty when the server answers; otherwise why it does not.
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>", or "https://" over TLS, followed by path, which starts with a
    // slash.
    std::string url(const std::string& path) const;

private:
    // One attempt on a port that was free a moment ago; false (error_ set) when nginx ended or
    // never answered.
    bool startOnFreePort(const std::string& root);
    void writeConfig(const std::string& root) const;
    bool answers() const;
    void stop();

    Certificate certificate_;
    std::string dir_;
    std::string error_;
    int port_ = 0;
    pid_t pid_ = -1;
};

#endif
