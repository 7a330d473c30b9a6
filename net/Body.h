// Response bodies of an announced length, read as they arrive in pieces through one buffer of
// fixed size: the memory a body takes never depends on the length a peer announces.
#ifndef FENWIX_NET_BODY_H
#define FENWIX_NET_BODY_H

#include "core/Socket.h"

#include <cstdint>
#include <string>

namespace net {

// Reads length bytes and drops them. Throws EOFException when the body ends early, and what the
// stream throws when it runs out of time.
void discardBody(core::SocketInputStream& in, std::int64_t length);

// Creates (or replaces) the file path and writes the length bytes of the body into it. True when
// the whole body came and was written. On any failure the file is removed, so nothing of a body
// that did not come whole is left. Never throws.
bool saveBody(core::SocketInputStream& in, std::int64_t length, const std::string& path);

}  // namespace net

#endif
