// The service object through the C interface: init loads the game's record, which the service
// hands out and keeps; a second init, which would lose the first record, is refused.
#include <fenwix_c.h>

#include "fresh_process_posix.h"

namespace api_test {
namespace {

constexpr int kGame = 7;

using CServiceTest = FreshProcessTest;

TEST_F(CServiceTest, InitLoadsTheRecordTheServiceKeeps) {
    beforeLoad(gameKey(kGame) + dword("gamesetid", 5) + text("version", "2.1.0") +
               text("installdir", "/opt/games/seven"));
    inFreshProcess([&] {
        GameTexts texts;
        fenwix_service* service = fenwix_service_create();
        ASSERT_NE(nullptr, service);
        ASSERT_EQ(1, fenwix_service_init(service, kGame, nullptr, nullptr, texts.get(), 1));
        fenwix_record* record = fenwix_service_get_record(service);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(kGame, fenwix_record_get_game_id(record));
        EXPECT_EQ(5, fenwix_record_get_game_set_id(record));
        char version[16];
        EXPECT_EQ(5u, fenwix_record_get_version(record, version, sizeof version));
        EXPECT_STREQ("2.1.0", version);

        EXPECT_EQ(0, fenwix_service_init(service, kGame + 1, nullptr, nullptr, texts.get(), 1));
        // Left to the service, which still hands out the same record.
        fenwix_record_destroy(record);
        EXPECT_EQ(record, fenwix_service_get_record(service));
        EXPECT_EQ(kGame, fenwix_record_get_game_id(fenwix_service_get_record(service)));
        fenwix_service_destroy(service);
    });
}

}  // namespace
}  // namespace api_test
