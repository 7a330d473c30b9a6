/*
 * Makes the listening socket: a name without a slash goes to the FastCGI library, a path gets a
 * unix socket that is bound, set listening and then renamed.
 */
#include "ListenSocket.h"

#include <fcgiapp.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace inbox {

int listenSocket(const std::string& where, int backlog) {
    if (where.find('/') == std::string::npos) {
        return FCGX_OpenSocket(where.c_str(), backlog);
    }
    // The name it is bound under: beside the path, and this process's alone.
    const std::string binding = where + "." + std::to_string(::getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Not even an equal length will do, as the terminating NUL is copied too.
    if (binding.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, binding.c_str(), binding.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    ::unlink(binding.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 || std::rename(binding.c_str(), where.c_str()) != 0) {
        // unlink() and close() can overwrite errno, which the caller reads for the cause.
        const int error = errno;
        ::unlink(binding.c_str());
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace inbox
