#include "core/Hashtable.h"
#include "core/my_hash_map.h"

#include "tests/support/CountedPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Counts = testsupport::Counts;
using Counted = testsupport::Counted<std::string>;
using Pool = testsupport::CountedPool<std::string>;

// Keys may hold NUL bytes, so they travel as std::string with their length.
core::String str(const std::string& s) {
    return core::String(s.data(), static_cast<std::uint32_t>(s.size()));
}

std::string text(const core::String& s) {
    return std::string(s.c_str(), s.length());
}

const std::string kSixteenZ(16, 'z');

// The hash computed here from its definition: h = h * 5 + c over the signed bytes, wrapping in
// 32 bits; then the fractional part of h times the golden ratio, scaled and truncated.
std::int32_t referenceH(const std::string& key) {
    std::uint32_t h = 0;
    for (char c : key) {
        h = h * 5u + static_cast<std::uint32_t>(static_cast<signed char>(c));
    }
    return static_cast<std::int32_t>(h);
}

std::int32_t referenceHash(std::int32_t h) {
    const double fraction = std::fmod(static_cast<double>(h) * 0.6180339887, 1.0);
    return static_cast<std::int32_t>(fraction * 1234567.0);
}

std::uint32_t homeSlot(const std::string& key, std::uint32_t capacity) {
    return static_cast<std::uint32_t>(referenceHash(referenceH(key))) % capacity;
}

using Slots = std::vector<std::pair<std::uint32_t, std::string>>;

// The occupied slots of the table and their keys, in slot order.
Slots occupied(const core::my_hash_map& map) {
    Slots slots;
    for (std::uint32_t slot = map.nextOccupied(0); slot < map.capacity();
         slot = map.nextOccupied(slot + 1)) {
        slots.emplace_back(slot, text(map.entryAt(slot)->key));
    }
    return slots;
}

std::vector<std::string> keysOf(const Slots& slots) {
    std::vector<std::string> keys;
    for (const auto& slot : slots) {
        keys.push_back(slot.second);
    }
    return keys;
}

// A walk bounded by the capacity, so a walk that never ends fails instead of hanging.
std::vector<std::string> walkKeys(core::Hashtable& table) {
    std::unique_ptr<core::Enumeration> walk(table.keys());
    std::vector<std::string> keys;
    for (std::uint32_t n = 0; n <= table.map().capacity() && walk->hasMoreElements(); ++n) {
        auto* key = static_cast<core::String*>(walk->nextElement());
        keys.push_back(text(*key));
        core::releaseAndDelete(key);
    }
    return keys;
}

// The names of the Counted values, "(null)" for a null value.
std::vector<std::string> walkValues(core::Hashtable& table) {
    std::unique_ptr<core::Enumeration> walk(table.elements());
    std::vector<std::string> names;
    for (std::uint32_t n = 0; n <= table.map().capacity() && walk->hasMoreElements(); ++n) {
        auto* value = static_cast<Counted*>(walk->nextElement());
        names.push_back(value != nullptr ? value->name() : "(null)");
    }
    return names;
}

struct HashCase {
    const char* name;
    std::string key;
    std::int32_t h;
    std::int32_t hash;
    std::uint32_t home;  // in a table of 16 slots
    std::uint32_t step;  // modulo 16
};

void PrintTo(const HashCase& c, std::ostream* os) {
    *os << c.name;
}

class StringHashValues : public ::testing::TestWithParam<HashCase> {};

TEST_P(StringHashValues, MatchTheDefinition) {
    const HashCase& c = GetParam();
    EXPECT_EQ(referenceH(c.key), c.h);
    EXPECT_EQ(referenceHash(c.h), c.hash);
    EXPECT_EQ(core::StringHash()(str(c.key)), c.hash);

    const auto hash = static_cast<std::uint32_t>(c.hash);
    EXPECT_EQ(hash % 16, c.home);
    EXPECT_EQ((2u * hash + 1u) % 16, c.step);
}

TEST_P(StringHashValues, TablePlacesTheKeyAtHomeThenOneStepOn) {
    const HashCase& c = GetParam();
    core::Hashtable alone;
    alone.put(str(c.key), nullptr);
    EXPECT_EQ(occupied(alone.map()), (Slots{{c.home, c.key}}));

    // A key found here to start at the same slot pushes c.key to the second probe.
    std::string blocker;
    for (int n = 0; blocker.empty() || homeSlot(blocker, 16) != c.home; ++n) {
        blocker = "b" + std::to_string(n);
    }
    core::Hashtable blocked;
    blocked.put(str(blocker), nullptr);
    blocked.put(str(c.key), nullptr);
    Slots expected{{c.home, blocker}, {(c.home + c.step) % 16, c.key}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(occupied(blocked.map()), expected);
}

const HashCase kHashCases[] = {
    {"Empty", "", 0, 0, 0, 1},
    {"A", "a", 97, 1171970, 2, 5},
    {"Ab", "ab", 583, 387426, 2, 5},
    {"Abc", "abc", 3014, 931409, 1, 3},
    {"Ad1", "ad1", 2974, 40842, 10, 5},
    {"SixteenZ", kSixteenZ, -1813884832, -942455, 9, 3},
    // Bytes above 0x7F count as negative characters.
    {"HighByte", "\xff", -1, -763004, 4, 9},
    {"HighBytesAround", "\xe9t\xe9", -18, -153841, 15, 15},
    // A NUL inside the key is hashed like any other byte.
    {"InnerNul", std::string("a\0b", 3), 2523, 370065, 1, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, StringHashValues, ::testing::ValuesIn(kHashCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hashtable, NewTableHasSixteenSlotsAndThresholdEight) {
    core::Hashtable table;
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.map().capacity(), 16u);
    EXPECT_EQ(table.map().threshold(), 8u);
    EXPECT_EQ(table.map().deletions(), 0u);
}

// "+key" puts a value named key; "-key" removes key.
struct HistoryCase {
    const char* name;
    std::vector<std::string> ops;
    std::uint32_t capacity;
    Slots slots;
};

void PrintTo(const HistoryCase& c, std::ostream* os) {
    *os << c.name;
}

class HashtableHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HashtableHistory, DecidesSlotsAndWalkOrder) {
    const HistoryCase& c = GetParam();
    Pool pool;
    core::Hashtable table;
    for (const std::string& op : c.ops) {
        const std::string key = op.substr(1);
        if (op[0] == '+') {
            table.put(str(key), pool[key]);
        } else {
            EXPECT_TRUE(table.remove(str(key))) << key;
        }
    }

    EXPECT_EQ(table.map().capacity(), c.capacity);
    EXPECT_EQ(occupied(table.map()), c.slots);
    const std::vector<std::string> order = keysOf(c.slots);
    EXPECT_EQ(walkKeys(table), order);
    EXPECT_EQ(walkValues(table), order);
    EXPECT_EQ(table.size(), static_cast<std::int32_t>(order.size()));

    // Rebuilds and replacements leave exactly one table reference on each value still stored.
    for (const std::string& op : c.ops) {
        const std::string key = op.substr(1);
        const bool stored = std::find(order.begin(), order.end(), key) != order.end();
        EXPECT_EQ(pool.counts(key).held(), stored ? 1 : 0) << key;
    }
}

// Probe slots in 16 slots (home, step): "" (0, 1), "a" "ab" "k0" "i" "q" (2, 5), "abc" (1, 3),
// "ad1" (10, 5), sixteen z (9, 3), "h" (6, 13), "c" "k" (13, 11).
// In 32 slots: "" 0, "a" "ab" 2 step 5, "abc" 17, "ad1" 10, sixteen z 9, "c" "k" 13 step 27,
// "d" 9 step 19.
const HistoryCase kHistoryCases[] = {
    {"EachAtHomeExceptOneCollision",
     {"+", "+a", "+ab", "+abc", "+ad1", "+" + kSixteenZ},
     16,
     {{0, ""}, {1, "abc"}, {2, "a"}, {7, "ab"}, {9, kSixteenZ}, {10, "ad1"}}},
    {"EarlierKeyKeepsTheSharedHome", {"+ab", "+a"}, 16, {{2, "ab"}, {7, "a"}}},
    // "i": 2, 7, 12 are taken, 17 wraps to 1 (taken by "abc"), then 6.
    {"ProbeWrapsAndPassesOtherKeys",
     {"+abc", "+a", "+ab", "+k0", "+i"},
     16,
     {{1, "abc"}, {2, "a"}, {6, "i"}, {7, "ab"}, {12, "k0"}}},
    // Removing "ab" leaves slot 7 deleted. "k0" is still found past it at 12 and replaced in
    // place; "h" finds 6 taken and lands at 3; "q" passes 7 and takes it once 11 shows the key
    // is absent.
    {"DeletedSlotReusedOnlyForAbsentKeys",
     {"+abc", "+a", "+ab", "+k0", "+i", "+ad1", "-ab", "+k0", "+h", "+q"},
     16,
     {{1, "abc"}, {2, "a"}, {3, "h"}, {6, "i"}, {7, "q"}, {10, "ad1"}, {12, "k0"}}},
    // Slots 2 and 7 are both deleted on the path of "q": the first one seen is taken.
    {"FirstDeletedSlotOnThePathIsReused",
     {"+a", "+ab", "+k0", "-a", "-ab", "+q"},
     16,
     {{2, "q"}, {12, "k0"}}},
    // Eight keys fill 16 slots to the threshold ("k" lands at 8 behind "c" at 13). The ninth
    // put rebuilds first, moving entries in old slot order, so "k" (old slot 8) now takes 13
    // and "c" probes on to 8; then "d" finds 9 taken and lands at 28.
    {"NinthKeyDoublesInOldSlotOrder",
     {"+", "+a", "+ab", "+abc", "+ad1", "+" + kSixteenZ, "+c", "+k", "+d"},
     32,
     {{0, ""},
      {2, "a"},
      {7, "ab"},
      {8, "c"},
      {9, kSixteenZ},
      {10, "ad1"},
      {13, "k"},
      {17, "abc"},
      {28, "d"}}},
    // The threshold test comes before the key lookup, so a replacement doubles as well.
    {"ReplacingAtTheThresholdAlsoDoubles",
     {"+", "+a", "+ab", "+abc", "+ad1", "+" + kSixteenZ, "+c", "+k", "+a"},
     32,
     {{0, ""}, {2, "a"}, {7, "ab"}, {8, "c"}, {9, kSixteenZ}, {10, "ad1"}, {13, "k"}, {17, "abc"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, HashtableHistory, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hashtable, PutOfAPresentKeyReplacesTheValue) {
    Pool pool;
    core::Hashtable table;
    table.put("k", pool["old"]);
    pool.drop("old");

    table.put("k", pool["new"]);

    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(pool.counts("old").releases, 2);
    EXPECT_EQ(pool.counts("old").destroyed, 1);
    EXPECT_EQ(pool.counts("new").addRefs, 1);
    EXPECT_EQ(pool.counts("new").releases, 0);
    core::Object* value = table.get("k");
    EXPECT_EQ(value, pool["new"]);
    core::releaseAndDelete(value);
}

TEST(Hashtable, GetAddsAReferenceForTheCaller) {
    Pool pool;
    core::Hashtable table;
    EXPECT_EQ(table.get("ab"), nullptr);

    table.put("ab", pool["v"]);
    // "k0" has the same hash as "ab", so only the key comparison can tell them apart.
    EXPECT_EQ(table.get("k0"), nullptr);
    EXPECT_EQ(table.get("a"), nullptr);
    EXPECT_EQ(pool.counts("v").held(), 1);

    core::Object* value = table.get("ab");
    EXPECT_EQ(value, pool["v"]);
    EXPECT_EQ(pool.counts("v").held(), 2);
    value->release();
    EXPECT_EQ(pool.counts("v").held(), 1);
}

TEST(Hashtable, NullValuesAreStoredAsSuch) {
    Pool pool;
    core::Hashtable table;
    table.put("n", nullptr);
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.get("n"), nullptr);
    EXPECT_EQ(walkKeys(table), std::vector<std::string>{"n"});
    EXPECT_EQ(walkValues(table), std::vector<std::string>{"(null)"});

    table.put("n", pool["v"]);
    EXPECT_EQ(pool.counts("v").held(), 1);
    table.put("n", nullptr);
    EXPECT_EQ(pool.counts("v").held(), 0);
    EXPECT_EQ(table.size(), 1);

    EXPECT_TRUE(table.remove("n"));
    EXPECT_EQ(table.size(), 0);
}

TEST(Hashtable, RemoveReleasesTheValueOnce) {
    Pool pool;
    core::Hashtable table;
    table.put("a", pool["a"]);
    table.put("ab", pool["ab"]);
    pool.drop("a");

    EXPECT_TRUE(table.remove("a"));
    EXPECT_EQ(pool.counts("a").destroyed, 1);
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.map().deletions(), 1u);
    EXPECT_EQ(table.get("a"), nullptr);

    // "ab" sits behind the deleted slot of "a" and must still be found.
    core::Object* value = table.get("ab");
    EXPECT_EQ(value, pool["ab"]);
    core::releaseAndDelete(value);

    EXPECT_FALSE(table.remove("a"));
    EXPECT_FALSE(table.remove("k0"));
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.map().deletions(), 1u);
    EXPECT_EQ(pool.counts("ab").held(), 1);
}

TEST(Hashtable, NinthRemovalWithoutRebuildSweepsAtTheSameSize) {
    Pool pool;
    core::Hashtable table;
    // "a" and "ab" share slot 2: "ab" sits at 7 until a rebuild without "a" moves it home.
    table.put("a", pool["a"]);
    table.put("ab", pool["ab"]);
    ASSERT_EQ(occupied(table.map()), (Slots{{2, "a"}, {7, "ab"}}));
    table.remove("a");
    for (int n = 0; n < 7; ++n) {
        const std::string key = "f" + std::to_string(n);
        table.put(str(key), pool[key]);
        table.remove(str(key));
    }
    EXPECT_EQ(table.map().deletions(), 8u);
    EXPECT_EQ(table.map().capacity(), 16u);
    EXPECT_EQ(occupied(table.map()), (Slots{{7, "ab"}}));

    table.put("f7", pool["f7"]);
    table.remove("f7");

    EXPECT_EQ(table.map().deletions(), 0u);
    EXPECT_EQ(table.map().capacity(), 16u);
    EXPECT_EQ(table.map().threshold(), 8u);
    EXPECT_EQ(occupied(table.map()), (Slots{{2, "ab"}}));
    EXPECT_EQ(pool.counts("ab").held(), 1);
    EXPECT_EQ(pool.counts("ab").destroyed, 0);
}

TEST(Hashtable, ReusingADeletedSlotDoesNotLowerDeletions) {
    core::Hashtable table;
    table.put("a", nullptr);
    table.put("ab", nullptr);
    table.remove("a");
    table.put("a", nullptr);
    EXPECT_EQ(occupied(table.map()), (Slots{{2, "a"}, {7, "ab"}}));
    EXPECT_EQ(table.map().deletions(), 1u);
    EXPECT_EQ(table.size(), 2);
}

TEST(Hashtable, KeysAreCopiedAndComparedByteForByte) {
    Pool pool;
    core::Hashtable table;
    core::String key("ab");
    table.put(key, pool["ab"]);
    // Changing the caller's String afterwards must not change the stored key.
    key.append('!');
    table.put("k0", pool["k0"]);
    // "a\0b" and "a\0j" share their first slot and differ only after the NUL.
    table.put(str(std::string("a\0b", 3)), pool["a0b"]);
    table.put(str(std::string("a\0j", 3)), pool["a0j"]);
    table.put("a", pool["a"]);
    EXPECT_EQ(table.size(), 5);

    const std::pair<core::String, const char*> lookups[] = {
        {core::String("a").append('b'), "ab"},
        {core::String("xxabyy").substring(2, 4), "ab"},
        {core::String("k0"), "k0"},
        {str(std::string("a\0b", 3)), "a0b"},
        {str(std::string("a\0j", 3)), "a0j"},
        {core::String("a"), "a"},
    };
    for (const auto& lookup : lookups) {
        core::Object* value = table.get(lookup.first);
        EXPECT_EQ(value, pool[lookup.second]) << lookup.second;
        core::releaseAndDelete(value);
    }
    EXPECT_EQ(table.get(key), nullptr);
}

TEST(Hashtable, ClearReleasesEveryValueAndKeepsTheCapacity) {
    Pool pool;
    core::Hashtable table;
    for (int n = 0; n < 9; ++n) {
        const std::string key = "c" + std::to_string(n);
        table.put(str(key), pool[key]);
    }
    pool.drop("c0");
    table.remove("c1");
    ASSERT_EQ(table.map().capacity(), 32u);

    table.clear();

    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.map().capacity(), 32u);
    EXPECT_EQ(table.map().deletions(), 0u);
    EXPECT_TRUE(occupied(table.map()).empty());
    EXPECT_EQ(pool.counts("c0").destroyed, 1);
    for (int n = 1; n < 9; ++n) {
        const std::string key = "c" + std::to_string(n);
        EXPECT_EQ(pool.counts(key).held(), 0) << key;
    }

    table.put("c2", pool["c2"]);
    EXPECT_EQ(walkKeys(table), std::vector<std::string>{"c2"});
}

TEST(Hashtable, DestructorReleasesTheValues) {
    Pool pool;
    auto* table = new core::Hashtable;
    table->put("kept", pool["kept"]);
    table->put("only", pool["only"]);
    table->put("none", nullptr);
    pool.drop("only");

    delete table;

    EXPECT_EQ(pool.counts("kept").held(), 0);
    EXPECT_EQ(pool.counts("kept").destroyed, 0);
    EXPECT_EQ(pool.counts("only").destroyed, 1);
}

TEST(Hashtable, PutAllCopiesInTheOtherTablesSlotOrder) {
    Pool pool;
    core::Hashtable other;
    // Put in an order unlike the slot order: "abc" 1, "a" 2, "ad1" 10.
    other.put("ad1", pool["ad1"]);
    other.put("abc", pool["abc"]);
    other.put("a", pool["a"]);
    other.put("none", nullptr);
    core::Hashtable table;
    table.put("a", pool["replaced"]);
    const std::vector<std::string> otherOrder = walkKeys(other);
    ASSERT_EQ(keysOf(occupied(other.map())), otherOrder);
    pool.addRefLog().clear();

    table.putAll(&other);

    std::vector<std::string> valueOrder;
    for (const std::string& key : otherOrder) {
        if (key != "none") {
            valueOrder.push_back(key);
        }
    }
    EXPECT_EQ(pool.addRefLog(), valueOrder);
    EXPECT_EQ(table.size(), 4);
    EXPECT_EQ(pool.counts("replaced").held(), 0);
    EXPECT_EQ(other.size(), 4);

    // Both tables now hold each value; the copies of the keys belong to the new table alone.
    other.clear();
    for (const char* key : {"ad1", "abc", "a"}) {
        EXPECT_EQ(pool.counts(key).held(), 1) << key;
        core::Object* value = table.get(key);
        EXPECT_EQ(value, pool[key]) << key;
        core::releaseAndDelete(value);
    }
    EXPECT_EQ(walkValues(table).size(), 4u);
}

TEST(Enumeration, EmptyTableHasNothingToWalk) {
    core::Hashtable table;
    for (bool keys : {true, false}) {
        std::unique_ptr<core::Enumeration> walk(keys ? table.keys() : table.elements());
        EXPECT_FALSE(walk->hasMoreElements());
        EXPECT_EQ(walk->nextElement(), nullptr);
    }
}

TEST(Enumeration, TableEmptiedByRemovalHasNothingToWalk) {
    core::Hashtable table;
    table.put("a", nullptr);
    table.remove("a");
    std::unique_ptr<core::Enumeration> walk(table.keys());
    EXPECT_FALSE(walk->hasMoreElements());
    EXPECT_EQ(walk->nextElement(), nullptr);
}

TEST(Enumeration, OneEntryIsReturnedOnce) {
    Pool pool;
    core::Hashtable table;
    table.put("ad1", pool["v"]);

    std::unique_ptr<core::Enumeration> values(table.elements());
    ASSERT_TRUE(values->hasMoreElements());
    EXPECT_EQ(values->nextElement(), pool["v"]);
    EXPECT_FALSE(values->hasMoreElements());
    EXPECT_EQ(values->nextElement(), nullptr);
    // The walk borrows the value.
    EXPECT_EQ(pool.counts("v").held(), 1);

    std::unique_ptr<core::Enumeration> keys(table.keys());
    ASSERT_TRUE(keys->hasMoreElements());
    auto* key = static_cast<core::String*>(keys->nextElement());
    EXPECT_EQ(text(*key), "ad1");
    core::releaseAndDelete(key);
    EXPECT_FALSE(keys->hasMoreElements());
    EXPECT_EQ(keys->nextElement(), nullptr);
}

TEST(Enumeration, KeysAreNewStringsOwnedByTheCaller) {
    core::Hashtable table;
    table.put("a", nullptr);

    std::unique_ptr<core::Enumeration> first(table.keys());
    std::unique_ptr<core::Enumeration> second(table.keys());
    auto* one = static_cast<core::String*>(first->nextElement());
    auto* two = static_cast<core::String*>(second->nextElement());
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_NE(one, &table.map().entryAt(2)->key);

    // The caller's copy is its own: changing it leaves the stored key alone.
    one->append('x');
    EXPECT_EQ(text(table.map().entryAt(2)->key), "a");
    EXPECT_EQ(one->release(), 0);
    delete one;
    EXPECT_EQ(two->release(), 0);
    delete two;
}

TEST(Enumeration, RemovingTheEntryJustReturnedKeepsTheRestOfTheWalk) {
    core::Hashtable table;
    for (const std::string& key : {std::string(), std::string("a"), std::string("ab"),
                                   std::string("abc"), std::string("ad1"), kSixteenZ}) {
        table.put(str(key), nullptr);
    }

    std::unique_ptr<core::Enumeration> walk(table.keys());
    std::vector<std::string> seen;
    for (int n = 0; n <= 16 && walk->hasMoreElements(); ++n) {
        auto* key = static_cast<core::String*>(walk->nextElement());
        seen.push_back(text(*key));
        EXPECT_TRUE(table.remove(*key));
        core::releaseAndDelete(key);
    }

    EXPECT_EQ(seen, (std::vector<std::string>{"", "abc", "a", "ab", kSixteenZ, "ad1"}));
    EXPECT_EQ(table.size(), 0);
}

TEST(Enumeration, EntryRemovedAheadOfTheWalkIsNotReturned) {
    core::Hashtable table;
    for (const char* key : {"abc", "a", "ab", "ad1"}) {
        table.put(key, nullptr);
    }

    std::unique_ptr<core::Enumeration> walk(table.keys());
    auto* first = static_cast<core::String*>(walk->nextElement());
    EXPECT_EQ(text(*first), "abc");
    core::releaseAndDelete(first);
    table.remove("ab");

    std::vector<std::string> rest;
    for (int n = 0; n <= 16 && walk->hasMoreElements(); ++n) {
        auto* key = static_cast<core::String*>(walk->nextElement());
        rest.push_back(text(*key));
        core::releaseAndDelete(key);
    }
    EXPECT_EQ(rest, (std::vector<std::string>{"a", "ad1"}));
}

}  // namespace
