// A machine store that an administrator fills and a player, who may not write it, then uses with
// an overlay of their own; a test switches between the two. On Linux the machine store is a file
// in the test's folder and the player's overlay another file there, laid over it. On Windows the
// machine's keys are the registry's own (the 32-bit view below HKEY_LOCAL_MACHINE) and the
// player's writes go to HKEY_CURRENT_USER, as a standard user's do; Wine lets every program write
// HKEY_LOCAL_MACHINE, so the player's side is selected rather than found by asking the system.
#ifndef FENWIX_TESTS_SUPPORT_PLAYER_REGISTRY_H
#define FENWIX_TESTS_SUPPORT_PLAYER_REGISTRY_H

#include "platform/Registry.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

namespace fenwix_test {

// Base: TempRegistry, or a fixture built on it (ServicesTest for the library's services).
template <class Base>
class PlayerRegistryOf : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        removePlayersOwn();
        asAdministrator();
    }

    void TearDown() override {
        asAdministrator();
        removePlayersOwn();
        Base::TearDown();
    }

#ifdef _WIN32
    static void asAdministrator() {
        platform::selectRegistry({false});
    }
    static void asPlayer() {
        platform::selectRegistry({true});
    }
    static void removePlayersOwn() {
        const LONG removed = ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvak");
        ASSERT_TRUE(removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND) << removed;
    }
#else
    void asAdministrator() {
        platform::selectRegistry({this->dir_ + "/registry.db", true, ""});
    }
    void asPlayer() {
        platform::selectRegistry({this->dir_ + "/overlay.db", true, this->dir_ + "/registry.db"});
    }
    // The overlay is a file of the test's folder, which goes with it.
    static void removePlayersOwn() {}
#endif
};

using PlayerRegistry = PlayerRegistryOf<TempRegistry>;

}  // namespace fenwix_test

#endif
