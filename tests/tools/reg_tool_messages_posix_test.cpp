// What fenwix-reg says when the store refuses: in words, naming the store or the limit, never a
// bare error number.
#include "reg_tool_posix_fixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace reg_tool_test {
namespace {

// One refused run of the tool. The expected text may hold the word STORE in place of the store's
// path, since the table is built before a test has made its folder.
struct Refusal {
    const char* label;
    // Puts the store in the state that makes the tool refuse; null for none.
    void (*prepare)(const std::string& store);
    std::vector<std::string> args;
    // A part of what the tool must say.
    std::string said;
};

// GoogleTest finds this by argument type and prints the label in failures, not the raw bytes of
// the struct.
void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.label;
}

class RegToolRefusal : public RegToolTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RegToolRefusal, SaysWhatIsWrongInWords) {
    const Refusal& c = GetParam();
    if (c.prepare != nullptr) {
        c.prepare(store_);
    }
    const Outcome outcome = run(c.args);
    EXPECT_EQ(2, outcome.status) << outcome;
    std::string said = c.said;
    // The first STORE is replaced, and 5 is the length of that word; a text without it is compared
    // as it stands.
    const auto at = said.find("STORE");
    if (at != std::string::npos) {
        said.replace(at, 5, store_);
    }
    EXPECT_NE(std::string::npos, outcome.err.find(said)) << outcome;
    // An "error " anywhere in stderr fails the test, so a text such as "error 5" cannot slip in
    // beside the right words.
    EXPECT_EQ(std::string::npos, outcome.err.find("error ")) << outcome;
    EXPECT_EQ(1, occurrences(outcome.err, "fenwix-reg: ")) << outcome;
}

void makeFolder(const std::string& store) {
    std::filesystem::create_directory(store);
}

// The lengths 256 and 16384 are one past their limits of 255 and 16383. The 256 characters stand
// in a middle key name, so a check of the last name alone would miss them.
const Refusal kRefusals[] = {
    {"KeyNameTooLong",
     nullptr,
     {"get", "HKLM\\SOFTWARE\\" + std::string(300, 'k'), "addir"},
     "has 300 characters; a key name has at most 255"},
    {"KeyNameTooLongToSet",
     nullptr,
     {"set", "HKLM\\SOFTWARE\\" + std::string(256, 'k') + "\\Orvak", "addir", "--sz", "/ads"},
     "has 256 characters; a key name has at most 255"},
    {"ValueNameTooLong",
     nullptr,
     {"set", "HKLM\\SOFTWARE\\Orvak", std::string(16384, 'v'), "--sz", "x"},
     "has 16384 characters; a value name has at most 16383"},
    {"ReadingAStoreThatIsAFolder",
     makeFolder,
     {"get", "HKLM\\SOFTWARE\\Orvak", "addir"},
     "cannot read the store STORE: Is a directory"},
    {"WritingAStoreThatIsAFolder",
     makeFolder,
     {"set", "HKLM\\SOFTWARE\\Orvak", "addir", "--sz", "/ads"},
     "cannot read the store STORE: Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Stores, RegToolRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegToolTest, SaysAStoreAnotherProgramHoldsIsBusy) {
    ASSERT_EQ(0, run({"set", "HKLM\\SOFTWARE\\Orvak", "addir", "--sz", "/ads"}).status);
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(store_.c_str(), &other));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without a change; a plain BEGIN would
    // take no lock until a later statement.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));

    const Outcome outcome = run({"set", "HKLM\\SOFTWARE\\Orvak", "addir", "--sz", "/elsewhere"});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(2, outcome.status) << outcome;
    EXPECT_NE(std::string::npos,
              outcome.err.find("the store " + store_ + " is locked by another program"))
        << outcome;
    // Read after the lock is gone: the refused set must have left the first value, not /elsewhere.
    EXPECT_EQ("/ads\n", run({"get", "HKLM\\SOFTWARE\\Orvak", "addir"}).out);
}

}  // namespace
}  // namespace reg_tool_test
