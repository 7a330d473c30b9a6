#include "fenwix-sign/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fenwix_sign {

bool writeNewFile(const std::string& path, const std::string& text, bool ownerOnly,
                  std::string* error) {
    const mode_t mode = ownerOnly ? 0600 : 0644;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The mode asked for, whatever the umask lets through.
    bool ok = ::fchmod(fd, mode) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        ok = written > 0;
        done += ok ? static_cast<std::size_t>(written) : 0;
    }
    const int failure = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        *error = std::strerror(failure != 0 ? failure : errno);
        ::unlink(path.c_str());
    }
    return ok;
}

}  // namespace fenwix_sign
