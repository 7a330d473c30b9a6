// What the C interface refuses instead of crashing: null handles, calls out of order, indexes
// outside a list, sizes a list cannot keep, a thread without a function. A caller in C has no
// exception to catch and no destructor to rely on, so each refusal is a plain result.
#include <fenwix_c.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

struct NullCase {
    const char* name;
    // The call on a null handle, its result widened to long (0 for a function without one).
    std::function<long()> call;
    long refused;
};

void PrintTo(const NullCase& c, std::ostream* os) {
    *os << c.name;
}

long none(const std::function<void()>& call) {
    call();
    return 0;
}

const NullCase kNullCases[] = {
    {"service_destroy", [] { return none([] { fenwix_service_destroy(nullptr); }); }, 0},
    {"service_init",
     [] {
         const char* texts[] = {"Game", "Welcome to "};
         return static_cast<long>(fenwix_service_init(nullptr, 7, nullptr, nullptr, texts, 1));
     },
     0},
    {"service_get_record", [] { return fenwix_service_get_record(nullptr) != nullptr ? 1L : 0L; },
     0},
    {"service_show_ad", [] { return none([] { fenwix_service_show_ad(nullptr); }); }, 0},
    {"service_debug", [] { return none([] { fenwix_service_debug(nullptr, 1, "text"); }); }, 0},
    {"record_destroy", [] { return none([] { fenwix_record_destroy(nullptr); }); }, 0},
    {"record_read", [] { return static_cast<long>(fenwix_record_read(nullptr)); }, 0},
    {"record_write", [] { return none([] { fenwix_record_write(nullptr); }); }, 0},
    {"record_need_to_check_for_updates",
     [] { return static_cast<long>(fenwix_record_need_to_check_for_updates(nullptr)); }, 0},
    {"record_get_game_id", [] { return static_cast<long>(fenwix_record_get_game_id(nullptr)); }, 0},
    {"record_get_game_set_id",
     [] { return static_cast<long>(fenwix_record_get_game_set_id(nullptr)); }, 0},
    {"record_set_game_set_id",
     [] { return none([] { fenwix_record_set_game_set_id(nullptr, 5); }); }, 0},
    {"record_get_skinned_game_id",
     [] { return static_cast<long>(fenwix_record_get_skinned_game_id(nullptr)); }, 0},
    {"record_set_skinned_game_id",
     [] { return none([] { fenwix_record_set_skinned_game_id(nullptr, 5); }); }, 0},
    {"record_set_version", [] { return none([] { fenwix_record_set_version(nullptr, "2.0"); }); },
     0},
    {"record_get_last_check_date", [] { return fenwix_record_get_last_check_date(nullptr); }, 0},
    {"record_set_last_check_date",
     [] { return none([] { fenwix_record_set_last_check_date(nullptr, 1700000000L); }); }, 0},
    {"record_get_check_days",
     [] { return static_cast<long>(fenwix_record_get_check_days(nullptr)); }, 0},
    {"record_set_check_days", [] { return none([] { fenwix_record_set_check_days(nullptr, 3); }); },
     0},
    {"record_set_install_dir",
     [] { return none([] { fenwix_record_set_install_dir(nullptr, "/opt/game"); }); }, 0},
    {"top_list_destroy", [] { return none([] { fenwix_top_list_destroy(nullptr); }); }, 0},
    {"top_list_reset", [] { return static_cast<long>(fenwix_top_list_reset(nullptr, 3, 0)); }, 0},
    {"top_list_check_score",
     [] { return static_cast<long>(fenwix_top_list_check_score(nullptr, 50, 1)); }, -1},
    {"top_list_add_score",
     [] { return static_cast<long>(fenwix_top_list_add_score(nullptr, "ann", 50, 1)); }, -1},
    {"top_list_size", [] { return static_cast<long>(fenwix_top_list_size(nullptr)); }, 0},
    {"top_list_is_ascending",
     [] { return static_cast<long>(fenwix_top_list_is_ascending(nullptr)); }, 0},
    {"top_list_get_entry",
     [] {
         int score = 0;
         int level = 0;
         return static_cast<long>(fenwix_top_list_get_entry(nullptr, 0, &score, &level));
     },
     0},
    {"top_list_read", [] { return static_cast<long>(fenwix_top_list_read(nullptr)); }, 0},
    {"top_list_write", [] { return none([] { fenwix_top_list_write(nullptr); }); }, 0},
    {"thread_create", [] { return fenwix_thread_create(nullptr) != nullptr ? 1L : 0L; }, 0},
    {"thread_start", [] { return none([] { fenwix_thread_start(nullptr); }); }, 0},
    {"thread_stop", [] { return none([] { fenwix_thread_stop(nullptr); }); }, 0},
    {"thread_destroy", [] { return none([] { fenwix_thread_destroy(nullptr); }); }, 0},
    {"bitmap_load", [] { return fenwix_bitmap_load(nullptr) != nullptr ? 1L : 0L; }, 0},
    {"bitmap_destroy", [] { return none([] { fenwix_bitmap_destroy(nullptr); }); }, 0},
};

class NullHandleTest : public ::testing::TestWithParam<NullCase> {};

TEST_P(NullHandleTest, IsRefused) {
    EXPECT_EQ(GetParam().refused, GetParam().call());
}

INSTANTIATE_TEST_SUITE_P(, NullHandleTest, ::testing::ValuesIn(kNullCases),
                         [](const ::testing::TestParamInfo<NullCase>& info) {
                             return std::string(info.param.name);
                         });

// A null or empty text counts as empty, on both sides of a comparison.
TEST(CNullTextTest, ComparesAsEmpty) {
    EXPECT_EQ(0, fenwix_compare_versions(nullptr, ""));
    EXPECT_EQ(0, fenwix_compare_versions(nullptr, "0.0"));
    EXPECT_EQ(-1, fenwix_compare_versions(nullptr, "0.1"));
    EXPECT_EQ(1, fenwix_compare_versions("1", nullptr));
}

TEST(CNullTextTest, SetsAnEmptyText) {
    fenwix_record* record = fenwix_record_create(7);
    fenwix_record_set_version(record, "2.0");
    fenwix_record_set_version(record, nullptr);
    EXPECT_EQ(0u, fenwix_record_get_version(record, nullptr, 0));
    fenwix_record_destroy(record);
}

// A string table the service could not make its title from is refused before anything is done.
TEST(CServiceInitTest, RefusesAnUnusableStringTable) {
    const char* noFirst[] = {nullptr, "Welcome to "};
    const char* noSecond[] = {"Game", nullptr};
    const char* const* const tables[] = {nullptr, noFirst, noSecond};
    for (const char* const* table : tables) {
        fenwix_service* service = fenwix_service_create();
        ASSERT_NE(nullptr, service);
        EXPECT_EQ(0, fenwix_service_init(service, 7, nullptr, nullptr, table, 1));
        EXPECT_EQ(nullptr, fenwix_service_get_record(service));
        fenwix_service_destroy(service);
    }
}

TEST(CServiceInitTest, ShowAdBeforeInitDoesNothing) {
    fenwix_service* service = fenwix_service_create();
    fenwix_service_show_ad(service);
    EXPECT_EQ(nullptr, fenwix_service_get_record(service));
    fenwix_service_destroy(service);
}

class CTopListTest : public ::testing::Test {
protected:
    // A list of a game that has none stored.
    void SetUp() override { list_ = fenwix_top_list_create(990001, 1); }
    void TearDown() override { fenwix_top_list_destroy(list_); }

    fenwix_top_list* list_ = nullptr;
};

TEST_F(CTopListTest, IndexOutsideTheListIsRefused) {
    ASSERT_EQ(1, fenwix_top_list_reset(list_, 2, 0));
    ASSERT_EQ(0, fenwix_top_list_add_score(list_, "ann", 50, 4));
    for (const int index : {-1, 2, 1000000}) {
        int score = 17;
        int level = 18;
        char name[8] = "unset";
        EXPECT_EQ(0, fenwix_top_list_get_entry(list_, index, &score, &level)) << index;
        EXPECT_EQ(17, score);
        EXPECT_EQ(18, level);
        EXPECT_EQ(0u, fenwix_top_list_get_name(list_, index, name, sizeof name)) << index;
        EXPECT_STREQ("", name);
    }
    int score = 0;
    EXPECT_EQ(1, fenwix_top_list_get_entry(list_, 0, &score, nullptr));
    EXPECT_EQ(50, score);
}

TEST_F(CTopListTest, SizeItCannotKeepIsRefused) {
    ASSERT_EQ(1, fenwix_top_list_reset(list_, 2, 1));
    for (const int size : {-1, FENWIX_TOP_LIST_MAX_SIZE + 1}) {
        EXPECT_EQ(0, fenwix_top_list_reset(list_, size, 0)) << size;
        EXPECT_EQ(2, fenwix_top_list_size(list_));
        EXPECT_EQ(1, fenwix_top_list_is_ascending(list_));
    }
    EXPECT_EQ(1, fenwix_top_list_reset(list_, FENWIX_TOP_LIST_MAX_SIZE, 0));
    EXPECT_EQ(FENWIX_TOP_LIST_MAX_SIZE, fenwix_top_list_size(list_));
}

}  // namespace
