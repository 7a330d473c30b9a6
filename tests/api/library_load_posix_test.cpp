// Loading the library: it reads its settings from the store before the game's code runs, so a
// store that holds them must not keep a game from starting.
#include <fenwix.h>

#include "fresh_process_posix.h"

namespace api_test {
namespace {

using LibraryLoadTest = FreshProcessTest;

TEST_F(LibraryLoadTest, GameStartsWithSettingsInTheStore) {
    beforeLoad(key("SOFTWARE\\Orvak") + text("updatehost", "updates.example") +
               dword("updateport", 8080) + dword("refid", 3));
    inFreshProcess([] { EXPECT_EQ(0, orvak::morliq::UpdateInformation(1).getUpdateResult()); });
}

}  // namespace
}  // namespace api_test
