// UpdateInformation as a game receives it, and the comparison of dotted version numbers.
#include <fenwix.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using orvak::morliq::UpdateInformation;

void expectFields(UpdateInformation& info, int result, const std::string& version,
                  const std::string& text) {
    EXPECT_EQ(result, info.getUpdateResult());
    EXPECT_EQ(version, info.getLatestVersion());
    EXPECT_EQ(text, info.getUpdateText());
}

TEST(UpdateInformationTest, NewReportsNoUpdate) {
    UpdateInformation info(42);
    expectFields(info, 0, "", "");
}

TEST(UpdateInformationTest, InitSetsEveryField) {
    UpdateInformation info(42);
    info.init(1, "2.0", "New levels\nFaster start");
    expectFields(info, 1, "2.0", "New levels\nFaster start");
}

TEST(UpdateInformationTest, CopiesAreIndependent) {
    UpdateInformation original(42);
    original.init(1, "2.0", "New levels");
    UpdateInformation copy(original);
    UpdateInformation assigned(7);
    assigned = original;
    original.init(3, "", "");
    expectFields(copy, 1, "2.0", "New levels");
    expectFields(assigned, 1, "2.0", "New levels");
}

struct VersionCase {
    const char* a;
    const char* b;
    // compareVersions(a, b); the reversed pair gives the negation.
    int order;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << '"' << c.a << "\" vs \"" << c.b << '"';
}

const VersionCase kVersionCases[] = {
    {"1.2.3", "1.2.3", 0},
    {"1.2", "1.10", -1},
    {"2", "1.9.9", 1},
    // Missing components count as 0.
    {"1.2", "1.2.0", 0},
    {"1.2", "1.2.1", -1},
    {"1.2.0.0", "1.2", 0},
    {"", "0.0.0", 0},
    {"", "0.0.1", -1},
    // Each component is read like a number: trailing text ignored, none at all is 0, leading
    // blanks and a sign accepted.
    {"1.2a", "1.2", 0},
    {"beta", "0", 0},
    {"1..2", "1.0.2", 0},
    {"1.2.", "1.2", 0},
    {" 1.2", "1.2", 0},
    {"-1", "0", -1},
};

class CompareVersionsTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersionsTest, OrdersBothWays) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(c.order, UpdateInformation::compareVersions(c.a, c.b));
    EXPECT_EQ(-c.order, UpdateInformation::compareVersions(c.b, c.a));
}

INSTANTIATE_TEST_SUITE_P(, CompareVersionsTest, ::testing::ValuesIn(kVersionCases));

}  // namespace
