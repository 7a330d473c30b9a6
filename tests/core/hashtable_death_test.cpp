#include "core/my_hash_map.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

namespace core {

// Reaches the slot states to simulate a corrupted table; returns the state it replaced.
struct HashMapCorrupter {
    static std::uint8_t setState(my_hash_map& map, std::uint32_t slot, std::uint8_t state) {
        const std::uint8_t old = map.states_[slot];
        map.states_[slot] = state;
        return old;
    }
};

}  // namespace core

namespace {

struct CorruptionCase {
    const char* name;
    // Put before the slot is corrupted.
    std::vector<const char*> stored;
    std::uint32_t slot;
    bool removing;
    const char* key;
    // The whole of standard error: the text and no line end.
    const char* diagnostic;
};

void PrintTo(const CorruptionCase& c, std::ostream* os) {
    *os << c.name;
}

// How the process ends when abort is called: Windows' C runtime exits with status 3.
auto aborted() {
#ifdef _WIN32
    return ::testing::ExitedWithCode(3);
#else
    return ::testing::KilledBySignal(SIGABRT);
#endif
}

class HashMapCorruptionDeathTest : public ::testing::TestWithParam<CorruptionCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(HashMapCorruptionDeathTest, AbortsWithTheDiagnostic) {
    const CorruptionCase& c = GetParam();
    core::my_hash_map map(10, 0.5f);
    for (const char* key : c.stored) {
        map.insert(key, nullptr);
    }
    const std::uint8_t sound = core::HashMapCorrupter::setState(map, c.slot, 7);

    EXPECT_EXIT(
        {
            if (c.removing) {
                map.remove(c.key);
            } else {
                map.insert(c.key, nullptr);
            }
        },
        aborted(), c.diagnostic);

    // Only the child died; the table here must free its entries as usual.
    core::HashMapCorrupter::setState(map, c.slot, sound);
}

// "a", "ab" and "k0" all start at slot 2 and go on to 7 in 16 slots.
const CorruptionCase kCorruptionCases[] = {
    {"InsertAtHomeSlot", {}, 2, false, "a", "^Wrong Status in my_hash_map::insert\\(\\.\\.\\.\\)$"},
    {"InsertWhileProbing", {"a"}, 7, false, "ab", "^Wrong Status in my_hash_map::Insert$"},
    {"RemoveAtHomeSlot", {"a"}, 2, true, "a", "^Wrong type in my_hash_map::Delete$"},
    {"RemoveWhileProbing", {"a", "ab"}, 7, true, "k0", "^Wrong type in my_hash_map::Delete$"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HashMapCorruptionDeathTest, ::testing::ValuesIn(kCorruptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
