// Debian's nginx (/usr/sbin/nginx, package nginx-light) serving a folder on 127.0.0.1, for
// tests that want the library to talk to a real HTTP server.
//
// Each server runs its own nginx process, as the current user, on a free loopback port, with a
// configuration written into a temporary folder of its own that also holds the pid file, the
// logs, nginx's temporary folders and the document root; nothing of the machine's nginx set-up is
// read or written, so several test programs may each run their own server at once. Static files
// are served with a Content-Length; a query string after a file's path is ignored.
//
//     NginxServer nginx;
//     nginx.put("/ads/7.zip", archiveBytes);
//     ... the client fetches nginx.url("/ads/7.zip") ...
//     EXPECT_EQ(nginx.requests(1), std::vector<std::string>{"GET /ads/7.zip HTTP/1.1"});
//
// Destroying the server stops nginx and removes the folder. nginx is also killed when the thread
// that started it ends, so a test program that dies does not leave it running: create the
// server on the thread that runs the tests.
#ifndef FENWIX_TESTS_SUPPORT_NGINX_SERVER_H
#define FENWIX_TESTS_SUPPORT_NGINX_SERVER_H

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace fenwix_test {

class NginxServer {
public:
    // Starts nginx and returns once its port accepts connections. Throws std::runtime_error,
    // with nginx's error log, when it cannot be started.
    NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;
    ~NginxServer();

    int port() const { return port_; }
    // The document root: a file put here at some path is served at that path.
    const std::string& root() const { return root_; }
    // "http://127.0.0.1:<port>" followed by path, which starts with a slash.
    std::string url(const std::string& path) const;
    // Writes bytes to the file at path (starting with a slash) below the root, creating its
    // folders and replacing what was there.
    void put(const std::string& path, const std::string& bytes) const;

    // The request lines ("GET /a?b HTTP/1.1") nginx has logged so far, in order. nginx logs a
    // request just after it has sent the response, so this waits until at least atLeast lines
    // are there or limit has passed.
    std::vector<std::string> requests(
        std::size_t atLeast = 0, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    std::string errorLog() const;

private:
    enum class Start { ready, portTaken, failed };

    void writeConfiguration() const;
    void spawn();
    Start awaitReady();
    void stop();

    std::string folder_;
    std::string root_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace fenwix_test

#endif
