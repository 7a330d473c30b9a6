// A game may derive its own record class from the library's: the library's loaders reach the
// game's overrides through the virtual slots, across the shared library's boundary.
#include <fenwix.h>

#include <memory>
#include <vector>

#include "fresh_process_posix.h"

namespace api_test {
namespace {

using orvak::fenwix::GameRegistryInfo;

// Remembers every game set the loader hands it.
class GameSetRecorder : public GameRegistryInfo {
public:
    using GameRegistryInfo::GameRegistryInfo;

    void setGameSetID(int gameSetId) override {
        seen.push_back(gameSetId);
        GameRegistryInfo::setGameSetID(gameSetId);
    }

    std::vector<int> seen;
};

using GameRecordSubclassTest = FreshProcessTest;

TEST_F(GameRecordSubclassTest, LoaderCallsTheOverride) {
    beforeLoad(gameKey(12) + dword("gamesetid", 5) + dword("skinnedgameid", 0) +
               text("version", "1.0") + dword("checkdays", 7) + dword("lastcheckdate", 1) +
               text("installdir", ""));
    inFreshProcess([&] {
        auto recorder = std::make_unique<GameSetRecorder>(12);
        const std::vector<int>& seen = recorder->seen;
        std::unique_ptr<GameRegistryInfo> record = std::move(recorder);
        EXPECT_TRUE(record->readFromRegistry());
        EXPECT_EQ(std::vector<int>{5}, seen);
        EXPECT_EQ(5, record->getGameSetID());
        EXPECT_NE(nullptr, dynamic_cast<GameSetRecorder*>(record.get()));
    });
}

}  // namespace
}  // namespace api_test
