#include "tests/support/NginxServer.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fenwix_test {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(10);

// What path holds from offset on; nothing when it is missing or shorter.
std::string readFrom(const std::string& path, std::uint64_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void NginxServer::put(const std::string& path, const std::string& bytes) const {
    const std::filesystem::path file = root_ + path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::vector<std::string> NginxServer::requests(std::size_t atLeast,
                                               std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::vector<std::string> lines;
        std::istringstream log(readFrom(accessLog_, accessFrom_));
        for (std::string line; std::getline(log, line);) {
            lines.push_back(line);
        }
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() >= deadline) {
            return lines;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

std::string NginxServer::errorLog() const {
    return readFrom(errorLog_, errorFrom_);
}

}  // namespace fenwix_test
