// The publisher's public key compiled into the library. Alone in this file, so that the build
// gives it with one definition (FENWIX_UPDATE_KEY) and a program can link a second build of it.
#include "update/PublisherKey.h"

#ifndef FENWIX_BUILT_IN_UPDATE_KEY
#define FENWIX_BUILT_IN_UPDATE_KEY ""
#endif

namespace update {

const char* builtInUpdateKey() {
    return FENWIX_BUILT_IN_UPDATE_KEY;
}

}  // namespace update
