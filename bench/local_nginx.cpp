#include "local_nginx.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// A port that the system had free a moment ago. Another program may take it before nginx
// binds it; the caller then tries again.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Debian installs nginx in /usr/sbin, which is not on every user's PATH.
std::string nginxProgram() {
    const char* const installed = "/usr/sbin/nginx";
    return ::access(installed, X_OK) == 0 ? installed : "nginx";
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

LocalNginx::LocalNginx(const std::string& root) : LocalNginx(root, Certificate{}) {}

LocalNginx::LocalNginx(const std::string& root, const Certificate& certificate)
    : certificate_(certificate) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fenwix-bench-nginx-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a folder for nginx";
        return;
    }
    dir_ = pattern;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startOnFreePort(root)) {
            error_.clear();
            return;
        }
    }
}

LocalNginx::~LocalNginx() {
    stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string LocalNginx::url(const std::string& path) const {
    return (certificate_.certificateFile.empty() ? "http://127.0.0.1:" : "https://127.0.0.1:") +
           std::to_string(port_) + path;
}

void LocalNginx::writeConfig(const std::string& root) const {
    std::ofstream config(dir_ + "/nginx.conf");
    config << "daemon off;\n"
           << "worker_processes 1;\n"
           << "pid " << dir_ << "/nginx.pid;\n"
           << "error_log " << dir_ << "/error.log warn;\n";
    // As root the workers would otherwise run as an unprivileged user that cannot read a
    // private temporary folder.
    if (::geteuid() == 0) {
        if (const passwd* user = ::getpwuid(0)) {
            config << "user " << user->pw_name << ";\n";
        }
    }
    config << "events { worker_connections 256; }\n"
           << "http {\n"
           << "    access_log off;\n"
           << "    sendfile on;\n"
           << "    tcp_nopush on;\n"
           << "    default_type application/octet-stream;\n";
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        config << "    " << kind << "_temp_path " << dir_ << "/" << kind << ";\n";
    }
    const bool tls = !certificate_.certificateFile.empty();
    config << "    server {\n"
           << "        listen 127.0.0.1:" << port_ << (tls ? " ssl" : "") << ";\n"
           << "        root " << root << ";\n";
    if (tls) {
        config << "        ssl_certificate " << certificate_.certificateFile << ";\n"
               << "        ssl_certificate_key " << certificate_.keyFile << ";\n";
    }
    config << "    }\n"
           << "}\n";
}

bool LocalNginx::startOnFreePort(const std::string& root) {
    port_ = freeLoopbackPort();
    if (port_ == 0) {
        error_ = "no free loopback port";
        return false;
    }
    writeConfig(root);
    const std::string program = nginxProgram();
    const std::string config = dir_ + "/nginx.conf";
    const std::string log = dir_ + "/error.log";
    std::vector<std::string> words = {program, "-p", dir_, "-c", config, "-e", log};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A benchmark program that dies takes its server with it, also one that died before
        // the request was made.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) {
            ::_exit(127);
        }
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid_ < 0) {
        error_ = "cannot start nginx";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers()) {
            return true;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "nginx ended: " + fileText(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    error_ = "nginx did not answer: " + fileText(log);
    return false;
}

bool LocalNginx::answers() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

void LocalNginx::stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}
