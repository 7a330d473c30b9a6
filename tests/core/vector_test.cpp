#include "core/Vector.h"

#include "core/String.h"

#include "tests/support/CountedPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

namespace {

using Counts = testsupport::Counts;
using Counted = testsupport::Counted<char>;
using Pool = testsupport::CountedPool<char>;

void fill(Pool& pool, core::Vector& vector, const std::string& letters) {
    for (char name : letters) {
        vector.add(pool[name]);
    }
}

// The elements as letters, read through elementAt (whose references are given back).
std::string contents(core::Vector& vector) {
    std::string letters;
    for (std::int32_t i = 0; i < vector.size(); ++i) {
        core::Object* element = vector.elementAt(i);
        letters += static_cast<Counted*>(element)->name();
        element->release();
    }
    return letters;
}

TEST(Vector, NewVectorIsEmptyWithTenSlots) {
    core::Vector vector;
    EXPECT_EQ(vector.size(), 0);
    EXPECT_EQ(vector.capacity(), 10);
}

TEST(Vector, GrowsByTenSlotsWhenFull) {
    Pool pool;
    core::Vector vector;
    fill(pool, vector, "ABCDEFGHIJ");
    EXPECT_EQ(vector.capacity(), 10);

    vector.add(pool['K']);
    EXPECT_EQ(vector.capacity(), 20);
    fill(pool, vector, "LMNOPQRST");
    EXPECT_EQ(vector.capacity(), 20);
    vector.add(pool['U']);
    EXPECT_EQ(vector.capacity(), 30);

    EXPECT_EQ(contents(vector), "ABCDEFGHIJKLMNOPQRSTU");
    for (char name : std::string("ABCDEFGHIJKLMNOPQRSTU")) {
        EXPECT_EQ(pool.counts(name).held(), 1) << name;
    }
}

TEST(Vector, EnsureCapacityOnlyEverGrowsToExactlyTheRequest) {
    Pool pool;
    core::Vector vector;
    fill(pool, vector, "ABC");
    for (std::int32_t n : {-1, 0, 5, 10}) {
        vector.ensureCapacity(n);
        EXPECT_EQ(vector.capacity(), 10) << n;
    }

    vector.ensureCapacity(15);
    EXPECT_EQ(vector.capacity(), 15);
    EXPECT_EQ(contents(vector), "ABC");

    // Growth continues from the requested size, not from a multiple of ten.
    fill(pool, vector, "DEFGHIJKLMNO");
    EXPECT_EQ(vector.capacity(), 15);
    vector.add(pool['P']);
    EXPECT_EQ(vector.capacity(), 25);
    EXPECT_EQ(contents(vector), "ABCDEFGHIJKLMNOP");
}

struct InsertCase {
    const char* name;
    const char* before;
    std::int32_t index;
    const char* after;
    std::int32_t capacity;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.name;
}

class VectorInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(VectorInsert, PlacesXOrIgnoresTheIndex) {
    const InsertCase& c = GetParam();
    Pool pool;
    core::Vector vector;
    fill(pool, vector, c.before);

    vector.insert(c.index, pool['X']);

    EXPECT_EQ(contents(vector), c.after);
    EXPECT_EQ(vector.capacity(), c.capacity);
    const bool inserted = std::string(c.after) != c.before;
    EXPECT_EQ(pool.counts('X').held(), inserted ? 1 : 0);
    for (char name : std::string(c.before)) {
        EXPECT_EQ(pool.counts(name).held(), 1) << name;
    }
}

const InsertCase kInsertCases[] = {
    {"AtFront", "ABC", 0, "XABC", 10},
    {"InTheMiddle", "ABC", 1, "AXBC", 10},
    {"AtCountAppends", "ABC", 3, "ABCX", 10},
    {"IntoEmpty", "", 0, "X", 10},
    {"PastCountIgnored", "ABC", 4, "ABC", 10},
    {"NegativeIgnored", "ABC", -1, "ABC", 10},
    {"AtFrontOfFullGrowsThenShifts", "ABCDEFGHIJ", 0, "XABCDEFGHIJ", 20},
    {"AtCountOfFullGrows", "ABCDEFGHIJ", 10, "ABCDEFGHIJX", 20},
};

INSTANTIATE_TEST_SUITE_P(Cases, VectorInsert, ::testing::ValuesIn(kInsertCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Vector, NullElementsAreNeverStored) {
    Pool pool;
    core::Vector vector;
    fill(pool, vector, "AB");

    vector.add(nullptr);
    vector.insert(0, nullptr);
    vector.insert(2, nullptr);

    EXPECT_EQ(vector.size(), 2);
    EXPECT_EQ(contents(vector), "AB");
    EXPECT_FALSE(vector.contains(nullptr));
}

TEST(Vector, ElementAtHandsOutAReferenceOnlyInRange) {
    Pool pool;
    core::Vector vector;
    EXPECT_EQ(vector.elementAt(0), nullptr);

    fill(pool, vector, "ABC");
    EXPECT_EQ(vector.elementAt(-1), nullptr);
    EXPECT_EQ(vector.elementAt(3), nullptr);
    EXPECT_EQ(pool.counts('A').held(), 1);
    EXPECT_EQ(pool.counts('C').held(), 1);

    core::Object* element = vector.elementAt(2);
    EXPECT_EQ(element, pool['C']);
    EXPECT_EQ(pool.counts('C').held(), 2);
    element->release();
    EXPECT_EQ(pool.counts('C').held(), 1);
}

TEST(Vector, RemoveAtReleasesOnceAndClosesTheGap) {
    Pool pool;
    core::Vector vector;
    fill(pool, vector, "ABCD");

    vector.removeAt(1);
    EXPECT_EQ(contents(vector), "ACD");
    EXPECT_EQ(pool.counts('B').releases, 1);
    EXPECT_EQ(pool.counts('B').destroyed, 0);

    vector.removeAt(-1);
    vector.removeAt(3);
    EXPECT_EQ(contents(vector), "ACD");

    // With the vector as the last holder, removal deletes the element.
    pool.drop('D');
    EXPECT_EQ(pool.counts('D').destroyed, 0);
    vector.removeAt(2);
    EXPECT_EQ(pool.counts('D').destroyed, 1);
    EXPECT_EQ(contents(vector), "AC");
    EXPECT_EQ(vector.capacity(), 10);
}

struct RemoveElementCase {
    const char* name;
    const char* before;
    const char* after;
};

void PrintTo(const RemoveElementCase& c, std::ostream* os) {
    *os << c.name;
}

class VectorRemoveElement : public ::testing::TestWithParam<RemoveElementCase> {};

TEST_P(VectorRemoveElement, RemovesXWhereTheUpwardScanMeetsIt) {
    const RemoveElementCase& c = GetParam();
    Pool pool;
    core::Vector vector;
    fill(pool, vector, c.before);

    vector.removeElement(pool['X']);

    const auto xs = [](const std::string& s) {
        return static_cast<int>(std::count(s.begin(), s.end(), 'X'));
    };
    // Each removed occurrence is released once; each kept one stays held.
    EXPECT_EQ(pool.counts('X').releases, xs(c.before) - xs(c.after));
    EXPECT_EQ(pool.counts('X').held(), xs(c.after));
    EXPECT_EQ(contents(vector), c.after);
}

// After a removal at i the scan resumes at i + 1, which now holds what was at i + 2.
const RemoveElementCase kRemoveElementCases[] = {
    {"AdjacentPairLosesOnlyTheFirst", "ABXXC", "ABXC"},
    {"SeparatedOccurrencesAllGo", "XAXBX", "AB"},
    {"RunOfThreeKeepsOne", "XXX", "X"},
    {"RunOfFourKeepsTwo", "XXXX", "XX"},
    {"AbsentChangesNothing", "ABC", "ABC"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VectorRemoveElement, ::testing::ValuesIn(kRemoveElementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Vector, RemoveElementOfNullChangesNothing) {
    Pool pool;
    core::Vector vector;
    fill(pool, vector, "AB");
    vector.removeElement(nullptr);
    EXPECT_EQ(contents(vector), "AB");
}

TEST(Vector, RemoveAllReleasesEveryElementOnceAndKeepsTheCapacity) {
    Pool pool;
    core::Vector vector;
    // A twice: each stored copy is its own reference.
    fill(pool, vector, "ABCDEFGHIJA");
    pool.drop('B');
    ASSERT_EQ(vector.capacity(), 20);

    vector.removeAll();

    EXPECT_EQ(vector.size(), 0);
    EXPECT_EQ(vector.capacity(), 20);
    EXPECT_EQ(pool.counts('A').releases, 2);
    EXPECT_EQ(pool.counts('A').held(), 0);
    EXPECT_EQ(pool.counts('B').destroyed, 1);
    for (char name : std::string("CDEFGHIJ")) {
        EXPECT_EQ(pool.counts(name).releases, 1) << name;
        EXPECT_EQ(pool.counts(name).destroyed, 0) << name;
    }

    fill(pool, vector, "C");
    EXPECT_EQ(contents(vector), "C");
}

TEST(Vector, ContainsComparesIdentityNotText) {
    core::Vector vector;
    auto* stored = new core::String("same");
    auto* twin = new core::String("same");
    vector.add(stored);

    EXPECT_TRUE(vector.contains(stored));
    EXPECT_FALSE(vector.contains(twin));

    vector.removeElement(twin);
    EXPECT_EQ(vector.size(), 1);
    vector.removeAt(0);
    EXPECT_FALSE(vector.contains(stored));

    core::releaseAndDelete(stored);
    core::releaseAndDelete(twin);
}

TEST(Vector, DestructorDropsItsReferences) {
    Pool pool;
    auto* vector = new core::Vector;
    fill(pool, *vector, "ABA");
    pool.drop('B');

    delete vector;

    EXPECT_EQ(pool.counts('A').releases, 2);
    EXPECT_EQ(pool.counts('A').destroyed, 0);
    EXPECT_EQ(pool.counts('B').releases, 2);
    EXPECT_EQ(pool.counts('B').destroyed, 1);
}

}  // namespace
