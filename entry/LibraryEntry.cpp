// What the loader runs when a game maps and unmaps libfenwix.so: the process-wide set-up of the
// layer under the foundation classes, and its tear-down.
#include <ace/Init_ACE.h>

namespace {

__attribute__((constructor)) void onLoad() {
    ACE::init();
}

__attribute__((destructor)) void onUnload() {
    ACE::fini();
}

}  // namespace
