#include "net/Exchange.h"

#include <sys/mman.h>

#include <cerrno>

namespace net {

Exchange::~Exchange() {
    if (socket_ != nullptr) {
        socket_->close();
    }
    core::releaseAndDelete(input_);
    core::releaseAndDelete(output_);
    core::releaseAndDelete(socket_);
}

bool Exchange::connect(const Url& url, core::IOException* error) {
    try {
        socket_ = new core::Socket(url.host, url.port);
    } catch (const core::IOException& e) {
        if (error != nullptr) {
            *error = e;
        }
        return false;
    }
    input_ = socket_->getInputStream();
    output_ = socket_->getOutputStream();
    return true;
}

void Exchange::send(const core::String& request) {
    output_->write(request);
    output_->flush();
}

void BodyRelease::operator()(char* bytes) const {
    ::munmap(bytes, size);
}

Body Exchange::readBody(int length) {
    // The length comes from the peer: memory that cannot be had fails this exchange, not the
    // process. Large pages, made present in one go, cost a fraction of taking a fault for each
    // small page while the body arrives.
    const auto size = static_cast<std::size_t>(length);
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return Body(nullptr, BodyRelease{0});
    }
    Body body(static_cast<char*>(memory), BodyRelease{size});
    ::madvise(memory, size, MADV_HUGEPAGE);
    if (::madvise(memory, size, MADV_POPULATE_WRITE) != 0 && errno == ENOMEM) {
        return Body(nullptr, BodyRelease{0});
    }
    input_->readFully(body.get(), length);
    return body;
}

}  // namespace net
