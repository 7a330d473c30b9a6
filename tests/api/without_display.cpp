// The shared library's tests play a game on a machine without a display, however they are
// started: with one, init would open its dialogs and wait for a player.
#include "tests/support/Environment.h"

namespace {

[[maybe_unused]] const int withoutDisplay = fenwix_test::unsetEnvironment("DISPLAY");

}  // namespace
