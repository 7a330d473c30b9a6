// Any bytes as a response, read as every exchange of the library reads one: the head reader may
// only stop with EOFException, never crash, hang, leak or end the process. A body the head
// announces is then read both ways the library reads bodies, within the fuzzer's memory limit
// whatever length it announces: dropped, as a form post does, and saved into a file in a private
// folder, as a download does. A saved file must hold exactly the announced bytes that followed
// the head; a body that did not come whole must leave no file behind.
#include "fed_connection.h"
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

namespace {

namespace fs = std::filesystem;

// The folder the saved bodies go to, removed when the fuzzer ends.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "fenwix-body-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// False when the head ended early.
bool readHead(core::SocketInputStream& in, net::ResponseHead* head) {
    try {
        net::readResponseHead(in, head);
        return true;
    } catch (const core::EOFException&) {
        return false;
    }
}

std::size_t bytesLeft(core::SocketInputStream& in) {
    std::size_t left = 0;
    char buffer[4096];
    for (int n; (n = in.read(buffer, 0, sizeof buffer)) > 0;) {
        left += static_cast<std::size_t>(n);
    }
    return left;
}

void dropBody(const std::uint8_t* data, std::size_t size) {
    fenwix_fuzz::FedConnection connection(data, size);
    net::ResponseHead head;
    if (readHead(connection.input(), &head) && head.contentLength > 0) {
        try {
            net::discardBody(connection.input(), head.contentLength);
        } catch (const core::EOFException&) {
            // The body ended early.
        }
    }
}

void saveBody(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    fenwix_fuzz::FedConnection connection(data, size);
    net::ResponseHead head;
    if (!readHead(connection.input(), &head) || head.contentLength <= 0 ||
        head.contentLength > net::kMaxArchiveBytes) {
        return;
    }
    const std::string path = folder.path() + "/body";
    const bool whole = net::saveBody(connection.input(), head.contentLength, path);
    std::error_code failed;
    if (!whole) {
        if (fs::exists(path, failed)) {
            std::abort();
        }
        return;
    }
    const auto length = static_cast<std::size_t>(head.contentLength);
    const std::size_t start = size - bytesLeft(connection.input()) - length;
    std::ifstream file(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (saved.size() != length || std::memcmp(saved.data(), data + start, length) != 0) {
        std::abort();
    }
    file.close();
    fs::remove(path, failed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fenwix_fuzz::kMaxFedBytes) {
        return -1;
    }
    dropBody(data, size);
    saveBody(data, size);
    return 0;
}
