// Debian's nginx (/usr/sbin/nginx, package nginx-light) serving a folder on 127.0.0.1, for
// tests that want the library to talk to a real HTTP server.
//
// Each server has a loopback port, a document root, an access log and an error log of its own;
// nothing of the machine's nginx set-up is read or written, so several test programs may each
// have their servers at once. Static files are served with a Content-Length; a query string
// after a file's path is ignored.
//
//     NginxServer nginx;
//     nginx.put("/ads/7.zip", archiveBytes);
//     ... the client fetches nginx.url("/ads/7.zip") ...
//     EXPECT_EQ(nginx.requests(1), std::vector<std::string>{"GET /ads/7.zip HTTP/1.1"});
//
// On Linux each server runs its own nginx process, as the current user, on a free port, with a
// configuration written into a temporary folder of its own that also holds the pid file, the
// logs, nginx's temporary folders and the document root. Destroying the server stops nginx and
// removes the folder. nginx is also killed when the thread that started it ends, so a test
// program that dies does not leave it running: create the server on the thread that runs the
// tests.
//
// On Windows the test programs run under Wine, and nginx is a Linux program that they cannot
// manage: Wine starts a Linux program from a Windows one, but hands back no process to wait for
// or to stop. So tools/windows/run-tests.sh starts one nginx for the whole run, before the
// programs, and stops it after them. It serves a set of slots, each a port with its own
// document root and access log, in the folder that FENWIX_TEST_NGINX names (a Windows path;
// Wine passes the variable through). A server claims a free slot by holding the slot's claim
// file open without sharing; Windows frees the claim when the program ends, however it ends.
// Claiming empties the slot's root; the logs are the slot's lines written since the claim.
// Without the variable (a program run by hand, outside the script) the constructor throws.
#ifndef FENWIX_TESTS_SUPPORT_NGINX_SERVER_H
#define FENWIX_TESTS_SUPPORT_NGINX_SERVER_H

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fenwix_test {

class NginxServer {
public:
    // Starts nginx (on Windows: claims a slot) and returns once its port accepts connections.
    // Throws std::runtime_error, with nginx's error log, when it cannot be started.
    NginxServer();
#ifndef _WIN32
    // Lines a test adds to the configuration: directives of the http block (limit_req_zone, a
    // publisher's maps) and of the server block (a location passed on to a FastCGI worker, a
    // publisher's routing).
    struct Extra {
        std::string http;
        std::string server;
    };
    explicit NginxServer(Extra extra);
    // With parameters of the server's listen directive after its address ("ssl").
    NginxServer(Extra extra, std::string listen);
#endif
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;
    ~NginxServer();

    int port() const {
        return port_;
    }
    // The document root: a file put here at some path is served at that path.
    const std::string& root() const {
        return root_;
    }
    // "http://127.0.0.1:<port>" followed by path, which starts with a slash.
    std::string url(const std::string& path) const;
    // Writes bytes to the file at path (starting with a slash) below the root, creating its
    // folders and replacing what was there.
    void put(const std::string& path, const std::string& bytes) const;

#ifndef _WIN32
    // The server's own folder (configuration, logs, temporary files), for a test's sockets.
    const std::string& folder() const {
        return folder_;
    }
#endif
    // The request lines ("GET /a?b HTTP/1.1") nginx has logged so far, in order. nginx logs a
    // request just after it has sent the response, so this waits until at least atLeast lines
    // are there or limit has passed.
    std::vector<std::string> requests(
        std::size_t atLeast = 0, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    std::string errorLog() const;

private:
    std::string root_;
    std::string accessLog_;
    std::string errorLog_;
    // Where this server's lines start in logs that may be older than the server.
    std::uint64_t accessFrom_ = 0;
    std::uint64_t errorFrom_ = 0;
    int port_ = 0;
#ifdef _WIN32
    // The claim file's handle.
    void* claim_ = nullptr;
#else
    enum class Start { ready, portTaken, failed };

    void writeConfiguration() const;
    void spawn();
    Start awaitReady();
    void stop();

    std::string folder_;
    Extra extra_;
    std::string listen_;
    pid_t pid_ = -1;
#endif
};

}  // namespace fenwix_test

#endif
