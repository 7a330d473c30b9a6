// How the response fuzzers read what a connection delivers, as every exchange of the library
// reads a response: the head reader may only stop with EOFException, never crash, hang, leak or
// end the process. A body the head announces is then read both ways the library reads bodies,
// within the fuzzer's memory limit whatever length it announces: dropped, as a form post does,
// and saved into a file in a private folder, as a download does. A saved file must hold exactly
// the announced bytes that followed the head; a body that did not come whole must leave no file
// behind.
#ifndef FENWIX_FUZZ_RESPONSE_READING_H
#define FENWIX_FUZZ_RESPONSE_READING_H

#include "core/Socket.h"
#include "net/Body.h"
#include "net/Http.h"
#include "net/Limits.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fenwix_fuzz {

// The folder the saved bodies go to, removed when the fuzzer ends.
class BodyFolder {
public:
    BodyFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fenwix-body-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    BodyFolder(const BodyFolder&) = delete;
    BodyFolder& operator=(const BodyFolder&) = delete;
    ~BodyFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// False when the head ended early.
inline bool readHead(core::SocketInputStream& in, net::ResponseHead* head) {
    try {
        net::readResponseHead(in, head);
        return true;
    } catch (const core::EOFException&) {
        return false;
    }
}

inline std::size_t bytesLeft(core::SocketInputStream& in) {
    std::size_t left = 0;
    char buffer[4096];
    for (int n; (n = in.read(buffer, 0, sizeof buffer)) > 0;) {
        left += static_cast<std::size_t>(n);
    }
    return left;
}

// in delivers a response: its head, then the body it announces is dropped.
inline void dropBody(core::SocketInputStream& in) {
    net::ResponseHead head;
    if (readHead(in, &head) && head.contentLength > 0) {
        try {
            net::discardBody(in, head.contentLength);
        } catch (const core::EOFException&) {
            // The body ended early.
        }
    }
}

// in delivers the size bytes of data: its head, then the body it announces is saved and
// compared with the bytes it came from.
inline void saveBody(core::SocketInputStream& in, const std::uint8_t* data, std::size_t size) {
    static BodyFolder folder;
    net::ResponseHead head;
    if (!readHead(in, &head) || head.contentLength <= 0 ||
        head.contentLength > net::kMaxArchiveBytes) {
        return;
    }
    const std::string path = folder.path() + "/body";
    const bool whole = net::saveBody(in, head.contentLength, path);
    std::error_code failed;
    if (!whole) {
        if (std::filesystem::exists(path, failed)) {
            std::abort();
        }
        return;
    }
    const auto length = static_cast<std::size_t>(head.contentLength);
    const std::size_t start = size - bytesLeft(in) - length;
    std::ifstream file(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (saved.size() != length || std::memcmp(saved.data(), data + start, length) != 0) {
        std::abort();
    }
    file.close();
    std::filesystem::remove(path, failed);
}

}  // namespace fenwix_fuzz

#endif
