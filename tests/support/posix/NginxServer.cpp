/*
 * Runs a private nginx on a loopback port for as long as an NginxServer object lives. The
 * constructor makes a temporary folder, then picks a port, writes a configuration naming it,
 * starts the child and polls until it answers, repeating these steps when the port was taken in
 * between. Configuration, logs, pid file and served root all lie in that folder, which goes when
 * the object does. pid_ ties the steps together: a positive value means a child not yet reaped.
 */
#include "tests/support/NginxServer.h"

#include "tests/support/posix/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace fenwix_test {
namespace {

const char* const kNginx = "/usr/sbin/nginx";
// A port taken between choosing and binding it is chosen again; nginx itself retries a bind for
// about 2.5 s before it gives up.
constexpr int kPortAttempts = 5;
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(10);

// A missing file gives an empty string; awaitReady counts on this, since atoi then yields 0, which
// matches no child's pid.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A loopback port nothing listens on right now.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "socket for a free port");
    }
    // The port stays 0, which lets the kernel pick an unused one; getsockname then reads the
    // choice back into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!bound) {
        throw std::system_error(error, std::generic_category(), "free port");
    }
    return ntohs(address.sin_port);
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// nginx run by root looks up the account named by "user" (by default one that may not exist
// here) for its files; naming the current account keeps everything with the test's owner.
std::string userDirective() {
    if (::geteuid() != 0) {
        return "";
    }
    const passwd* user = ::getpwuid(::geteuid());
    const group* group = ::getgrgid(::getegid());
    if (user == nullptr || group == nullptr) {
        throw std::runtime_error("nginx as root needs names for the current user and group");
    }
    return std::string("user ") + user->pw_name + " " + group->gr_name + ";\n";
}

// Keeps a path with spaces one argument in nginx's configuration syntax.
std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

}  // namespace

NginxServer::NginxServer() : NginxServer(Extra{}) {}

NginxServer::NginxServer(Extra extra) : NginxServer(std::move(extra), std::string()) {}

NginxServer::NginxServer(Extra extra, std::string listen)
    : extra_(std::move(extra)), listen_(std::move(listen)) {
    if (::access(kNginx, X_OK) != 0) {
        throw std::runtime_error(std::string(kNginx) + " is missing (Debian package nginx-light)");
    }
    const char* tmp = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR gives way to /tmp; TMPDIR=/var/tmp gives
    // /var/tmp/fenwix-nginx-XXXXXX. mkdtemp then replaces the X's in place, so pattern holds the
    // real name afterwards.
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/fenwix-nginx-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "nginx folder");
    }
    folder_ = pattern;
    root_ = folder_ + "/root";
    accessLog_ = folder_ + "/access.log";
    errorLog_ = folder_ + "/error.log";
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(folder_ + "/temp");
    try {
        for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
            port_ = freePort();
            writeConfiguration();
            spawn();
            switch (awaitReady()) {
                case Start::ready:
                    return;
                // awaitReady has already reaped this child, so the next attempt can overwrite pid_
                // without losing a running process.
                case Start::portTaken:
                    continue;
                case Start::failed:
                    throw std::runtime_error("nginx did not start:\n" + errorLog());
            }
        }
        throw std::runtime_error("nginx found no free port:\n" + errorLog());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the child and the
        // folder are dealt with here. After a timeout nginx is still running and must end before
        // its folder goes.
        stop();
        std::filesystem::remove_all(folder_);
        throw;
    }
}

NginxServer::~NginxServer() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void NginxServer::writeConfiguration() const {
    const std::string temp = folder_ + "/temp/";
    std::ofstream conf(folder_ + "/nginx.conf", std::ios::trunc);
    // One process in the foreground, so that the server is exactly the child this object
    // started and stops with it.
    conf << "daemon off;\n"
         << "master_process off;\n"
         << "worker_processes 1;\n"
         << userDirective() << "pid " << quoted(folder_ + "/nginx.pid") << ";\n"
         << "lock_file " << quoted(folder_ + "/nginx.lock") << ";\n"
         << "error_log " << quoted(errorLog_) << " notice;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n"
         << "    log_format requests '$request';\n"
         << "    access_log " << quoted(accessLog_) << " requests;\n"
         << "    client_body_temp_path " << quoted(temp + "body") << ";\n"
         << "    proxy_temp_path " << quoted(temp + "proxy") << ";\n"
         << "    fastcgi_temp_path " << quoted(temp + "fastcgi") << ";\n"
         << "    uwsgi_temp_path " << quoted(temp + "uwsgi") << ";\n"
         << "    scgi_temp_path " << quoted(temp + "scgi") << ";\n"
         << "    types { text/html html; image/gif gif; application/zip zip; }\n"
         << "    default_type text/plain;\n"
         << extra_.http << "    server {\n"
         << "        listen 127.0.0.1:" << port_ << (listen_.empty() ? "" : " ") << listen_ << ";\n"
         << "        server_name localhost;\n"
         << "        root " << quoted(root_) << ";\n"
         << extra_.server << "    }\n"
         << "}\n";
    // Flushing here brings out write errors, and a failure to open the file, before nginx is
    // started on it.
    if (!conf.flush()) {
        throw std::runtime_error("cannot write the nginx configuration in " + folder_);
    }
}

void NginxServer::spawn() {
    const std::string prefix = folder_ + "/";
    const std::string conf = folder_ + "/nginx.conf";
    const std::string& errors = errorLog_;
    const std::string output = folder_ + "/output.log";
    // The array holds bare pointers into prefix, conf and errorLog_, which must stay unchanged
    // until startChild returns. The -e option gives nginx its error log before the configuration
    // is read.
    const char* argv[] = {kNginx,       "-p", prefix.c_str(), "-c",
                          conf.c_str(), "-e", errors.c_str(), nullptr};
    // A pid file left by an earlier attempt must not be taken for this child's.
    std::remove((folder_ + "/nginx.pid").c_str());
    // Each start's log on its own, so that a taken port is told from other failures.
    std::ofstream(errors, std::ios::trunc).close();
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        throw std::system_error(errno, std::generic_category(), "nginx output " + output);
    }
    try {
        pid_ = startChild(kNginx, argv, out);
    } catch (...) {
        ::close(out);
        throw;
    }
    ::close(out);
}

NginxServer::Start NginxServer::awaitReady() {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    const std::string pidFile = folder_ + "/nginx.pid";
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG gives 0 while the child runs. Its own pid means it has ended and is now reaped,
        // so the system may reuse the number and it must be forgotten.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return errorLog().find("Address already in use") != std::string::npos ? Start::portTaken
                                                                                  : Start::failed;
        }
        // nginx writes its pid file only once it has bound its port, so a connection accepted
        // after that is nginx's, not another program's that took the port first.
        if (std::atoi(readFile(pidFile).c_str()) == pid_ && accepts(port_)) {
            return Start::ready;
        }
        std::this_thread::sleep_for(kPoll);
    }
    // Timed out with the child still running: pid_ stays set so that stop can end it.
    return Start::failed;
}

// Resetting pid_ makes a second call do nothing. The guard matters also because kill reads 0 and
// negative numbers as groups of processes.
void NginxServer::stop() {
    if (pid_ <= 0) {
        return;
    }
    stopChild(pid_);
    pid_ = -1;
}

}  // namespace fenwix_test
