// High-score lists: ranking, the stored layout, loading damaged lists and deep copies.
#include "fenwix.h"
#include "tests/support/TempRegistry.h"

#include <climits>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using orvak::fenwix::TopList;
using orvak::fenwix::TopListItem;

// Runs TopList against a temporary registry. Lists are sized with create, filled by rank through
// addScore or by position through operator[], written under a key built from the game's and the
// list's ID, and loaded by new objects, whose constructor already reads the store. Ranking tests
// compare the place returned for each score. Loading tests change single stored values and check
// what the list then holds. Whole lists are compared as vectors of plain entries, which stay as
// they are when the list changes later.
const std::string kList12_2 = "SOFTWARE\\Orvak\\games\\12\\toplists\\2";

struct Entry {
    std::string name;
    int score;
    int level;

    bool operator==(const Entry& o) const {
        return name == o.name && score == o.score && level == o.level;
    }
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{\"" << e.name << "\", " << e.score << ", " << e.level << "}";
}

std::vector<Entry> entriesOf(TopList& list) {
    std::vector<Entry> entries;
    for (int i = 0; i < list.size(); ++i) {
        const TopListItem& item = list[i];
        entries.push_back({item.name, item.score, item.level});
    }
    return entries;
}

std::vector<int> scoresOf(TopList& list) {
    std::vector<int> scores;
    for (const Entry& e : entriesOf(list)) {
        scores.push_back(e.score);
    }
    return scores;
}

// Writes by position and so goes past the ranking. The list must have been created with at least
// this many entries, since nothing here makes it grow.
void fill(TopList& list, const std::vector<Entry>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        list[i] = TopListItem(entries[i].name, entries[i].score, entries[i].level);
    }
}

using TopListTest = TempRegistry;

struct Step {
    int score;
    // The index counted from 0 at which the score is entered, or -1 if it does not get onto the
    // list.
    int place;
};

struct RankingCase {
    const char* label;
    int capacity;
    bool ascending;
    // Set through operator[] after create; the rest stay empty.
    std::vector<int> preset;
    std::vector<Step> steps;
    // The scores from the top down after the last step, with unused places as 0.
    std::vector<int> final;
};

void PrintTo(const RankingCase& c, std::ostream* out) {
    *out << c.label;
}

class TopListRanking : public TopListTest, public ::testing::WithParamInterface<RankingCase> {};

TEST_P(TopListRanking, PlacesEachScore) {
    const RankingCase& c = GetParam();
    TopList list(12, 2);
    list.create(c.capacity, c.ascending);
    for (size_t i = 0; i < c.preset.size(); ++i) {
        // Only the score is set, without ranking, so the cases give their presets already in the
        // list's order.
        list[i].score = c.preset[i];
    }
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ", score " + std::to_string(step.score));
        // The level plays no part in the ranking.
        for (const int level : {0, 1, -7, INT_MAX}) {
            // Asking must not change the list: four questions in a row, and then addScore itself,
            // all have to name the same place.
            EXPECT_EQ(step.place, list.checkScore(step.score, level)) << "level " << level;
        }
        EXPECT_EQ(step.place, list.addScore("p" + std::to_string(i), step.score, 100 + int(i)));
    }
    EXPECT_EQ(c.final, scoresOf(list));
    // Adding never changes the size: an entry that gets in pushes the last one out.
    EXPECT_EQ(c.capacity, list.size());
    EXPECT_EQ(c.ascending, list.isAscending());
}

// In Descending, 50, 70, 70 and 10 give 70, 70, 50, 10, 0; the second 70 lands at place 1, below
// its equal. Then 90 goes to the top and 60 to place 3, which pushes out the 10. A score equal to
// the last entry does not get in, so the 0 on a fresh list yields -1. On a fresh ascending list a
// 5 cannot beat the zeros of the empty entries, so the ascending cases that accept scores start
// from presets.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TopListRanking,
    ::testing::Values(RankingCase{"Descending",
                                  5,
                                  false,
                                  {},
                                  {{50, 0}, {70, 0}, {70, 1}, {10, 3}, {90, 0}, {60, 3}},
                                  {90, 70, 70, 60, 50}},
                      // Zero does not beat the empty entries' zero.
                      RankingCase{"DescendingZeroOnFreshList", 3, false, {}, {{0, -1}}, {0, 0, 0}},
                      RankingCase{"DescendingNegative", 2, false, {}, {{-5, -1}, {1, 0}}, {1, 0}},
                      RankingCase{"AscendingFreshList", 3, true, {}, {{5, -1}}, {0, 0, 0}},
                      RankingCase{"AscendingPreset",
                                  3,
                                  true,
                                  {100, 200, 300},
                                  {{150, 1}, {300, -1}, {200, -1}, {99, 0}},
                                  {99, 100, 150}},
                      RankingCase{"AscendingTieGoesBelow",
                                  3,
                                  true,
                                  {100, 150, 200},
                                  {{200, -1}, {150, 2}},
                                  {100, 150, 150}},
                      RankingCase{"CapacityOne", 1, false, {10}, {{10, -1}, {11, 0}}, {11}},
                      RankingCase{"CapacityOneAscending", 1, true, {10}, {{10, -1}, {9, 0}}, {9}},
                      RankingCase{"CapacityZero", 0, false, {}, {{5, -1}, {INT_MAX, -1}}, {}},
                      RankingCase{
                          "CapacityZeroAscending", 0, true, {}, {{-5, -1}, {INT_MIN, -1}}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TopListTest, InsertKeepsOlderEntriesAboveEqualScores) {
    TopList list(12, 2);
    list.create(5, false);
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    const int scores[] = {50, 70, 70, 10, 90, 60};
    for (int i = 0; i < 6; ++i) {
        // The level is the position in this sequence, so the expected entries also show when each
        // one was added: "b" came before "c" and stays above it at the same score.
        list.addScore(names[i], scores[i], i);
    }
    const std::vector<Entry> expected = {
        {"e", 90, 4}, {"b", 70, 1}, {"c", 70, 2}, {"f", 60, 5}, {"a", 50, 0}};
    EXPECT_EQ(expected, entriesOf(list));
}

TEST_F(TopListTest, CreateReplacesEveryEntry) {
    TopList list(12, 2);
    list.create(2, false);
    list.addScore("a", 5, 1);
    // The second create starts over instead of resizing: the 5 from "a" is gone and the order is
    // the new one.
    list.create(3, true);
    EXPECT_EQ(3, list.size());
    EXPECT_TRUE(list.isAscending());
    EXPECT_EQ((std::vector<Entry>{{"", 0, 0}, {"", 0, 0}, {"", 0, 0}}), entriesOf(list));
    EXPECT_FALSE(keyExists(kList12_2)) << "create does not write";
}

TEST_F(TopListTest, ListMissingFromTheStoreStartsEmpty) {
    TopList list(12, 2);
    EXPECT_EQ(0, list.size());
    EXPECT_FALSE(list.isAscending());
    EXPECT_FALSE(list.readFromRegistry());
    // A list without entries has no place to give, so any score is turned away, as in the cases
    // with capacity zero.
    EXPECT_EQ(-1, list.addScore("a", 1, 1));
}

// The last entry is an unused place. It is written and loaded like the others, so the size stays
// 3.
const std::vector<Entry> kThree = {{"Ann", 300, 9}, {"Bo", 200, 4}, {"", 0, 0}};

TEST_F(TopListTest, WrittenListIsLoadedByANewList) {
    {
        // The inner block ends this list before the next one is made, so what the second holds can
        // come only from the store.
        TopList list(12, 2);
        // Marked ascending although the scores of kThree fall: loading keeps the stored sequence
        // and does not sort.
        list.create(3, true);
        fill(list, kThree);
        list.writeToRegistry();
    }
    TopList reread(12, 2);
    // The constructor has loaded the list already; the explicit load further down only has to
    // succeed again.
    EXPECT_EQ(3, reread.size());
    EXPECT_TRUE(reread.isAscending());
    EXPECT_EQ(kThree, entriesOf(reread));
    EXPECT_TRUE(reread.readFromRegistry());

    TopList otherList(12, 3);
    EXPECT_EQ(0, otherList.size());
}

TEST_F(TopListTest, StoredLayout) {
    TopList list(12, 2);
    list.create(3, false);
    fill(list, kThree);
    list.writeToRegistry();

    EXPECT_EQ(std::vector<std::string>{"2"}, subkeys("SOFTWARE\\Orvak\\games\\12\\toplists"));
    const std::vector<std::pair<std::string, RawValue>> listValues = {{"asc", dwordValue(0)},
                                                                      {"size", dwordValue(3)}};
    EXPECT_EQ(listValues, values(kList12_2));
    // The subkeys count from 1 while operator[] counts from 0, so list[0] is stored under "1".
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), subkeys(kList12_2));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        const std::string entry = kList12_2 + "\\" + std::to_string(i + 1);
        // In order of name, as values returns them. Each name carries its NUL, so the unused third
        // entry stores a name of one byte.
        const std::vector<std::pair<std::string, RawValue>> expected = {
            {"level", dwordValue(kThree[i].level)},
            {"name", {REG_SZ, kThree[i].name + std::string(1, '\0')}},
            {"score", dwordValue(kThree[i].score)}};
        EXPECT_EQ(expected, values(entry));
        EXPECT_TRUE(subkeys(entry).empty());
    }

    // Creating the list again also empties its single entry, so the next write replaces Ann's data
    // under "1".
    list.create(1, true);
    list.writeToRegistry();
    EXPECT_EQ(dwordValue(1), value(kList12_2, "asc"));
    EXPECT_EQ(dwordValue(1), value(kList12_2, "size"));
    // Entries beyond the new size stay behind and are not read.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), subkeys(kList12_2));
    TopList reread(12, 2);
    EXPECT_EQ((std::vector<Entry>{{"", 0, 0}}), entriesOf(reread));
}

TEST_F(TopListTest, NegativeIdsNameTheKeysWithTheirSign) {
    TopList list(-3, -1);
    list.create(1, false);
    list.addScore("n", 4, 2);
    list.writeToRegistry();
    // Both IDs are written in decimal with their sign, and the constructor must build the same
    // path to find the list again.
    EXPECT_EQ(std::vector<std::string>{"-1"}, subkeys("SOFTWARE\\Orvak\\games\\-3\\toplists"));
    TopList reread(-3, -1);
    EXPECT_EQ((std::vector<Entry>{{"n", 4, 2}}), entriesOf(reread));
}

struct OrderCase {
    std::int32_t stored;
    bool ascending;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << "asc " << c.stored;
}

class TopListOrder : public TopListTest, public ::testing::WithParamInterface<OrderCase> {};

// Only 1 means ascending.
TEST_P(TopListOrder, ReadsTheOrderFlag) {
    setDword(kList12_2, "asc", GetParam().stored);
    // A size of 0 is valid and loads as an empty list, so the result is true and only the flag is
    // under test.
    setDword(kList12_2, "size", 0);
    TopList list(12, 2);
    EXPECT_EQ(GetParam().ascending, list.isAscending());
    EXPECT_TRUE(list.readFromRegistry());
}

// 2 and -1 would pass a test for "not zero", and 0x101 has a low byte of 1, so the whole number
// has to be compared.
INSTANTIATE_TEST_SUITE_P(Flags, TopListOrder,
                         ::testing::Values(OrderCase{0, false}, OrderCase{1, true},
                                           OrderCase{2, false}, OrderCase{-1, false},
                                           OrderCase{0x101, false}));

class TopListShape : public TopListTest {
protected:
    // A list in memory that a failed load must leave as it is.
    static TopList descendingPair() {
        TopList list(12, 2);
        list.create(2, false);
        // Kept in memory only: the store has nothing for this list until the test itself puts
        // something there.
        fill(list, {{"x", 9, 1}, {"y", 8, 2}});
        return list;
    }
    const std::vector<Entry> pair_ = {{"x", 9, 1}, {"y", 8, 2}};
};

TEST_F(TopListShape, OrderWithoutSizeSetsOnlyTheOrder) {
    TopList list = descendingPair();
    // The order is applied even though the load fails afterwards for want of a size, so a failed
    // load can still turn the list around.
    setDword(kList12_2, "asc", 1);
    // An entry is there to be read, but without a size none is, and the pair stays.
    setText(kList12_2 + "\\1", "name", "stored");
    EXPECT_FALSE(list.readFromRegistry());
    EXPECT_EQ(2, list.size());
    EXPECT_TRUE(list.isAscending());
    EXPECT_EQ(pair_, entriesOf(list));
}

TEST_F(TopListShape, SizeWithoutOrderChangesNothing) {
    TopList list = descendingPair();
    // 1 would be a valid size, yet without the order it is not applied and the list is not cut
    // down to one entry.
    setDword(kList12_2, "size", 1);
    EXPECT_FALSE(list.readFromRegistry());
    EXPECT_EQ(2, list.size());
    EXPECT_FALSE(list.isAscending());
    EXPECT_EQ(pair_, entriesOf(list));
}

TEST_F(TopListShape, MistypedSizeChangesNothing) {
    TopList list = descendingPair();
    setDword(kList12_2, "asc", 0);
    // The right number in the wrong type: a text is not converted.
    setText(kList12_2, "size", "1");
    EXPECT_FALSE(list.readFromRegistry());
    EXPECT_EQ(pair_, entriesOf(list));
}

class TopListBadSize : public TopListShape, public ::testing::WithParamInterface<std::int32_t> {};

// A damaged size must not make the game allocate without bound (at most 65536 entries).
TEST_P(TopListBadSize, IsRefusedWithTheListUnchanged) {
    TopList list = descendingPair();
    // A valid order, so that the size alone is the reason for the refusal. It matches the list's
    // own order and therefore changes nothing either.
    setDword(kList12_2, "asc", 0);
    setDword(kList12_2, "size", GetParam());
    EXPECT_FALSE(list.readFromRegistry());
    EXPECT_EQ(2, list.size());
    EXPECT_EQ(pair_, entriesOf(list));

    // The constructor meets the same damaged size and must leave an empty list instead of failing.
    TopList fresh(12, 2);
    EXPECT_EQ(0, fresh.size());
}

// 65537 is the first size above the limit. The negative ones would become huge if taken as
// unsigned, and 0x40000000 entries of four bytes or more would overflow a 32-bit byte count.
INSTANTIATE_TEST_SUITE_P(Sizes, TopListBadSize,
                         ::testing::Values(-1, INT_MIN, 65537, 0x40000000, INT_MAX));

// One entry of a stored list of three damaged; the others load and the result is false.
struct DamagedEntry {
    const char* label;
    // Receives the path of subkey "2", which holds the second entry.
    void (*damage)(const std::string& entry2);
    bool loads;
    // What the second place holds after loading: a part that could not be read is 0 or empty,
    // while its readable parts are still taken.
    Entry second;
};

void PrintTo(const DamagedEntry& c, std::ostream* out) {
    *out << c.label;
}

class TopListDamagedEntry : public TopListTest,
                            public ::testing::WithParamInterface<DamagedEntry> {};

TEST_P(TopListDamagedEntry, OtherEntriesStillLoad) {
    const DamagedEntry& c = GetParam();
    const std::vector<Entry> stored = {{"Ann", 30, 3}, {"Bo", 20, 2}, {"Cy", 10, 1}};
    {
        TopList list(12, 2);
        list.create(3, false);
        fill(list, stored);
        list.writeToRegistry();
    }
    c.damage(kList12_2 + "\\2");

    // The constructor loads the damaged list but returns no result, so the load is repeated to see
    // it. The entries must be the same after both.
    TopList list(12, 2);
    EXPECT_EQ(c.loads, list.readFromRegistry());
    EXPECT_EQ((std::vector<Entry>{stored[0], c.second, stored[2]}), entriesOf(list));
}

// Damage stays within the single value: without its score the entry keeps "Bo" and level 2, and
// only a missing subkey empties all three parts. NameWithoutNul is no damage at all, since the
// stored length already says where "B" ends, so the load succeeds.
INSTANTIATE_TEST_SUITE_P(
    Entries, TopListDamagedEntry,
    ::testing::Values(
        DamagedEntry{"SubkeyMissing",
                     [](const std::string& e) { TempRegistry::deleteTree(e); },
                     false,
                     {"", 0, 0}},
        DamagedEntry{"ScoreMissing",
                     [](const std::string& e) { TempRegistry::deleteValue(e, "score"); },
                     false,
                     {"Bo", 0, 2}},
        DamagedEntry{"NameAsNumber",
                     [](const std::string& e) { TempRegistry::setDword(e, "name", 5); },
                     false,
                     {"", 20, 2}},
        DamagedEntry{"LevelAsText",
                     [](const std::string& e) { TempRegistry::setText(e, "level", "2"); },
                     false,
                     {"Bo", 20, 0}},
        DamagedEntry{"NameWithoutNul",
                     [](const std::string& e) { TempRegistry::setText(e, "name", "B", false); },
                     true,
                     {"B", 20, 2}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TopListTest, CopiesAreDeep) {
    TopList original(12, 2);
    original.create(2, true);
    fill(original, {{"a", 1, 1}, {"b", 2, 2}});

    TopList copy(original);
    copy[0].name = "changed";
    // The copy ascends and holds 1 and 2: the new 1 goes below its equal at place 1 and pushes out
    // the 2. The original must still have both.
    EXPECT_EQ(1, copy.addScore("c", 1, 3));
    EXPECT_EQ((std::vector<Entry>{{"a", 1, 1}, {"b", 2, 2}}), entriesOf(original));
    EXPECT_EQ((std::vector<Entry>{{"changed", 1, 1}, {"c", 1, 3}}), entriesOf(copy));
    EXPECT_TRUE(copy.isAscending());

    // Starts with another ID, size and order, all of which the assignment has to replace.
    TopList assigned(12, 9);
    assigned.create(5, false);
    assigned = original;
    // Changed after the assignment: entries shared between the two lists would show 50 in the
    // other one as well.
    original[1].score = 50;
    EXPECT_EQ(2, assigned.size());
    EXPECT_TRUE(assigned.isAscending());
    EXPECT_EQ((std::vector<Entry>{{"a", 1, 1}, {"b", 2, 2}}), entriesOf(assigned));

    // The copy keeps the ids: it saves to the original's key.
    assigned.writeToRegistry();
    EXPECT_TRUE(keyExists(kList12_2));
    EXPECT_FALSE(keyExists("SOFTWARE\\Orvak\\games\\12\\toplists\\9"));

    TopList& self = assigned;
    // Assigning a list to itself must not give up its entries before they have been copied.
    assigned = self;
    EXPECT_EQ((std::vector<Entry>{{"a", 1, 1}, {"b", 2, 2}}), entriesOf(assigned));

    TopList empty(12, 3);
    TopList emptyCopy(empty);
    EXPECT_EQ(0, emptyCopy.size());
    // The opposite direction: a list with entries takes over an empty one, and both its size and
    // its order are reset.
    assigned = empty;
    EXPECT_EQ(0, assigned.size());
    EXPECT_FALSE(assigned.isAscending());
}

}  // namespace
}  // namespace fenwix_test
