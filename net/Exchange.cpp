#include "net/Exchange.h"

#include "net/Limits.h"
#include "net/TlsChannel.h"

#include <algorithm>

namespace net {

Exchange::Exchange() : Exchange(defaultDeadline()) {}

Exchange::Exchange(Deadline deadline) : deadline_(deadline) {}

Exchange::~Exchange() {
    if (socket_ != nullptr) {
        socket_->close();
    }
    core::releaseAndDelete(input_);
    core::releaseAndDelete(output_);
    core::releaseAndDelete(socket_);
}

bool Exchange::connect(const Url& url, const std::string& pinnedCa) {
    const Limits& wait = limits();
    try {
        socket_ = new core::Socket(url.host, url.port,
                                   std::min(deadline_, Deadline::clock::now() + wait.connect));
    } catch (const core::IOException&) {
        return false;
    }
    socket_->setWaitLimits({wait.idle, deadline_});
    if (url.secure &&
        !socket_->layer(new TlsChannel(socket_->nativeHandle(), url.host.c_str(), pinnedCa))) {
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

Exchange::Got Exchange::get(const Url& url, ResponseHead* head, const std::string& pinnedCa) {
    if (!connect(url, pinnedCa)) {
        return Got::noConnection;
    }
    try {
        send(getRequest(url.path, url.host));
        readResponseHead(*input_, head);
    } catch (const core::Exception&) {
        return Got::noAnswer;
    }
    return Got::head;
}

}  // namespace net
