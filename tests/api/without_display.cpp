// The shared library's tests play a game on a machine without a display, however they are
// started: with one, init would open its dialogs and wait for a player.
#include <stdlib.h>

namespace {

[[maybe_unused]] const int withoutDisplay = ::unsetenv("DISPLAY");

}  // namespace
