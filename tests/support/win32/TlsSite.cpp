#include "tests/support/TlsSite.h"

#include <stdexcept>

namespace fenwix_test {

struct TlsSite::Parts {
    std::string none;
};

bool TlsSite::available() {
    return false;
}

TlsSite::TlsSite(Certificate, const std::string&) {
    throw std::runtime_error("no TLS backend on Windows yet");
}

TlsSite::~TlsSite() = default;

int TlsSite::port() const {
    return 0;
}

std::string TlsSite::url(const std::string&) const {
    return std::string();
}

void TlsSite::put(const std::string&, const std::string&) const {}

const std::string& TlsSite::caFile() const {
    return parts_->none;
}

std::string TlsSite::caText() const {
    return std::string();
}

std::vector<std::string> TlsSite::requests(std::size_t) const {
    return {};
}

}  // namespace fenwix_test
