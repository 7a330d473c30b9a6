#include "settings/ProcessState.h"

#include "platform/EarlyInit.h"

namespace settings {

ProcessState process FENWIX_EARLY;

}  // namespace settings
