// The main of every Windows test program. The library's sockets need ACE set up, and Winsock
// under it, before the first socket call; in the library that is its load-time entry's work,
// which these programs, linked with the layers themselves, do not run.
#include <ace/Init_ACE.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ACE::init();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ACE::fini();
    return result;
}
