#include "net/Exchange.h"

#include <new>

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

std::unique_ptr<char[]> Exchange::readBody(int length) {
    // The length comes from the peer: a buffer that cannot be had fails this exchange, not the
    // process.
    std::unique_ptr<char[]> body(new (std::nothrow) char[static_cast<std::size_t>(length)]);
    if (body != nullptr) {
        input_->readFully(body.get(), length);
    }
    return body;
}

}  // namespace net
