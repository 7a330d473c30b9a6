/*
 * Claims one of two prepared HTTPS slots for a chosen kind of certificate and holds it until the
 * object goes. The constructor takes the first slot whose claim file opens unshared, empties its
 * root and notes the access log's length. After that put places files under the root, url names
 * them on localhost, and requests reads the log lines added since the claim. The claim, the paths
 * and the offset live in Parts, whose destructor cleans up.
 */
#include "tests/support/TlsSite.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fenwix_test {
namespace {

namespace fs = std::filesystem;

const char* const kFolderVariable = "FENWIX_TEST_NGINX";

// The name run-tests.sh gives the kind's folders.
const char* kindName(TlsSite::Certificate certificate) {
    switch (certificate) {
        case TlsSite::Certificate::good:
            return "good";
        case TlsSite::Certificate::wrongHost:
            return "wrong-host";
        case TlsSite::Certificate::expired:
            return "expired";
        case TlsSite::Certificate::selfSigned:
            return "self-signed";
        case TlsSite::Certificate::otherCa:
            break;
    }
    return "other-ca";
}

std::uint64_t sizeOf(const fs::path& file) {
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(file, missing);
    return missing ? 0 : size;
}

// Binary mode keeps the offset a plain byte count, matching sizeOf; it also leaves carriage
// returns in, which requests strips.
std::string readFrom(const fs::path& path, std::uint64_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void emptyFolder(const fs::path& root) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ignored)) {
        fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace

// Held by a member that is already built when the constructor's body runs, so this destructor runs
// even if that body throws.
struct TlsSite::Parts {
    HANDLE claim = INVALID_HANDLE_VALUE;
    int port = 0;
    fs::path root;
    fs::path accessLog;
    std::uint64_t accessFrom = 0;
    std::string caFile;

    ~Parts() {
        if (claim != INVALID_HANDLE_VALUE) {
            // Emptied before the close, since afterwards another site may claim the slot and put
            // its own files there.
            emptyFolder(root);
            CloseHandle(claim);
        }
    }
};

TlsSite::TlsSite(Certificate certificate) : parts_(std::make_unique<Parts>()) {
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr || *folder == '\0') {
        throw std::runtime_error(std::string(kFolderVariable) +
                                 " is not set: tools/windows/run-tests.sh serves the TLS slots");
    }
    const std::string kind = kindName(certificate);
    // Depends on the kind alone, so both slots of a kind share one authority file.
    parts_->caFile = (fs::path(folder) / "tls" / kind / "ca.pem").string();
    for (int n = 0; n < 2; ++n) {
        const fs::path slot = fs::path(folder) / "tls-slots" / (kind + "-" + std::to_string(n));
        // Held open without sharing: another site's claim makes this fail.
        const HANDLE claim =
            CreateFileA((slot / "claim").string().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (claim == INVALID_HANDLE_VALUE) {
            continue;
        }
        parts_->claim = claim;
        std::ifstream(slot / "port") >> parts_->port;
        parts_->root = slot / "root";
        parts_->accessLog = slot / "access.log";
        emptyFolder(parts_->root);
        // Lines already in the log belong to earlier claims; requests starts reading at this
        // length.
        parts_->accessFrom = sizeOf(parts_->accessLog);
        return;
    }
    throw std::runtime_error("no free TLS slot of kind " + kind + " in " + folder);
}

TlsSite::~TlsSite() = default;

int TlsSite::port() const {
    return parts_->port;
}

std::string TlsSite::url(const std::string& path) const {
    return "https://localhost:" + std::to_string(port()) + path;
}

void TlsSite::put(const std::string& path, const std::string& bytes) const {
    // Joined as text because path starts with a slash, as url needs too: /a/b.txt lands in a below
    // root, whereas the path operator would treat it as rooted and drop root's folders.
    const fs::path file = parts_->root.string() + path;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out an error on bytes still buffered, which the stream's destructor
    // would swallow.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

const std::string& TlsSite::caFile() const {
    return parts_->caFile;
}

std::string TlsSite::caText() const {
    return readFrom(parts_->caFile, 0);
}

std::vector<std::string> TlsSite::requests(std::size_t atLeast) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<std::string> lines;
        std::istringstream log(readFrom(parts_->accessLog, parts_->accessFrom));
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        // After five seconds the lines found so far are returned, so a caller may get fewer than
        // atLeast; with atLeast 0 the first reading is returned at once.
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() >= deadline) {
            return lines;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace fenwix_test
