// Response bodies of an announced length, read as they arrive in pieces through one buffer of
// fixed size: the memory a body takes never depends on the length a peer announces.
#ifndef FENWIX_NET_BODY_H
#define FENWIX_NET_BODY_H

#include "core/Socket.h"

#include <cstdint>
#include <string>

namespace net {

// Sees every piece of a body as it is read and decides, at its end, whether the body is kept.
class BodyCheck {
public:
    // The next bytes of the body, in order; false stops the reading there (the body is refused).
    virtual bool add(const char* bytes, int size) = 0;
    // Called once the whole body has been added: whether it is kept.
    virtual bool accept() = 0;

protected:
    ~BodyCheck() = default;
};

// Reads length bytes and drops them. Throws EOFException when the body ends early, and what the
// stream throws when it runs out of time.
void discardBody(core::SocketInputStream& in, std::int64_t length);

// Reads length bytes into check. True when the whole body came and check accepted it. Never
// throws.
bool checkBody(core::SocketInputStream& in, std::int64_t length, BodyCheck& check);

// Creates (or replaces) the file path and writes the length bytes of the body into it. True when
// the whole body came, was written and, with a check, was accepted by it. On any failure the
// file is removed, so nothing of a body that did not come whole, or was refused, is left. Never
// throws.
bool saveBody(core::SocketInputStream& in, std::int64_t length, const std::string& path,
              BodyCheck* check = nullptr);

// The whole body into text: length bytes when a length was announced (above 0), otherwise
// everything up to the end of the connection. False when it ends early or would be longer than
// limit (nothing beyond limit + 1 bytes is read). Never throws.
bool readWholeBody(core::SocketInputStream& in, std::int64_t length, std::uint64_t limit,
                   std::string* text);

}  // namespace net

#endif
