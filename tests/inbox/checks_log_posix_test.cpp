// The update checks' log counted into the store: each line once, whatever happens to the file
// between two readings (lines still being written, rotation by renaming, truncation), on both
// stores.
#include "ChecksLog.h"
#include "inbox_posix_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

const std::string kDay = "2027-01-03T12:00:00+00:00 ";

class ChecksLogTest : public testing::TestWithParam<StoreKind> {
protected:
    ChecksLogTest()
        : store_(GetParam()), path_(store_.folder() + "/checks.log"), reports_(store_.open()) {}

    void append(const std::string& text) const {
        std::ofstream out(path_, std::ios::binary | std::ios::app);
        out << text;
    }

    // "game set/version/day" and its count.
    std::map<std::string, std::int64_t> counts() const {
        std::map<std::string, std::int64_t> all;
        for (const inbox::CheckCount& c : reports_->checkCounts()) {
            all[c.gameSet + "/" + c.version + "/" + c.day] = c.count;
        }
        return all;
    }

    TestStore store_;
    std::string path_;
    std::unique_ptr<inbox::ReportStore> reports_;
};

TEST_P(ChecksLogTest, CountsEachCompleteLineOnce) {
    append(kDay + "70 %31%2E%30\n" + kDay + "70 1.0\nnot a check\n" + kDay + "70 2");
    inbox::ChecksLog log(path_, *reports_);
    EXPECT_EQ("", log.ingest());
    EXPECT_EQ((std::map<std::string, std::int64_t>{{"70/1.0/2027-01-03", 2}}), counts());
    inbox::CheckLogPosition at = reports_->checkLogPosition();
    EXPECT_EQ(3, at.lines);
    EXPECT_EQ(1, at.malformed);

    // The line nginx was writing is finished, and another comes.
    append(".0\n2027-01-04T00:10:00+01:00 71 %31\n");
    EXPECT_EQ("", log.ingest());
    EXPECT_EQ("", log.ingest());
    // A second worker on its own connection finds nothing new.
    const std::unique_ptr<inbox::ReportStore> other = store_.open();
    EXPECT_EQ("", inbox::ChecksLog(path_, *other).ingest());
    EXPECT_EQ((std::map<std::string, std::int64_t>{
                  {"70/1.0/2027-01-03", 2}, {"70/2.0/2027-01-03", 1}, {"71/1/2027-01-03", 1}}),
              counts());
    at = reports_->checkLogPosition();
    EXPECT_EQ(5, at.lines);
    EXPECT_EQ(1, at.malformed);
}

// Rotated by renaming with lines still unread in the old file, then truncated in place: every
// line is counted once.
TEST_P(ChecksLogTest, FollowsTheLogAcrossRotationAndTruncation) {
    inbox::ChecksLog log(path_, *reports_);
    append(kDay + "1 a\n");
    EXPECT_EQ("", log.ingest());
    append(kDay + "1 b\n" + kDay + "1 c");
    ASSERT_EQ(0, std::rename(path_.c_str(), (path_ + ".1").c_str()));
    append(kDay + "1 d\n");
    EXPECT_EQ("", log.ingest());
    EXPECT_EQ((std::map<std::string, std::int64_t>{{"1/a/2027-01-03", 1},
                                                   {"1/b/2027-01-03", 1},
                                                   {"1/c/2027-01-03", 1},
                                                   {"1/d/2027-01-03", 1}}),
              counts());

    // copytruncate: the same file, emptied, then a line shorter than what was read of it.
    std::ofstream(path_, std::ios::trunc).close();
    append("2027-01-05T09:00:00Z 1 e\n");
    EXPECT_EQ("", log.ingest());
    EXPECT_EQ(1, counts()["1/e/2027-01-05"]);

    // A second rotation: the .1 beside it is now the log read last, finished.
    ASSERT_EQ(0, std::rename(path_.c_str(), (path_ + ".1").c_str()));
    append(kDay + "1 f\n");
    EXPECT_EQ("", log.ingest());
    EXPECT_EQ(6u, counts().size());
    EXPECT_EQ(1, counts()["1/f/2027-01-03"]);
    EXPECT_EQ(6, reports_->checkLogPosition().lines);
    EXPECT_EQ(0, reports_->checkLogPosition().malformed);
}

TEST_P(ChecksLogTest, AMissingLogIsSaidAndCountedOnceItIsThere) {
    inbox::ChecksLog log(path_, *reports_);
    EXPECT_NE(std::string::npos, log.ingest().find("cannot read " + path_));
    EXPECT_TRUE(counts().empty());
    append(kDay + "9 1\n");
    EXPECT_EQ("", log.ingest());
    EXPECT_EQ(1, counts()["9/1/2027-01-03"]);
}

// A log larger than one reading takes: each reading counts its share and says more is left,
// until all is counted.
TEST_P(ChecksLogTest, ALargeLogIsCountedOverSeveralReadings) {
    const std::string line = kDay + "3 %31%2E%30\n";
    const std::size_t lines = 2 * inbox::kChecksLogPieceBytes / line.size() + 100;
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += line;
    }
    append(text);
    inbox::ChecksLog log(path_, *reports_, inbox::kChecksLogPieceBytes);
    std::vector<bool> behind;
    for (int reading = 0; reading < 4; ++reading) {
        EXPECT_EQ("", log.ingest());
        behind.push_back(log.behind());
    }
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), behind);
    EXPECT_EQ(static_cast<std::int64_t>(lines), counts()["3/1.0/2027-01-03"]);
    EXPECT_EQ(0, reports_->checkLogPosition().malformed);
}

// A worker that read an old position moves nothing: another counted those lines first.
TEST_P(ChecksLogTest, AStalePositionAddsNothing) {
    reports_->createCheckTables();
    const inbox::CheckLogPosition start = reports_->checkLogPosition();
    inbox::CheckLogPosition next = start;
    next.fileId = "1:2";
    next.readTo = 10;
    next.lines = 1;
    const std::vector<inbox::CheckCount> one = {{"5", "1", "2027-01-03", 1}};
    EXPECT_TRUE(reports_->addChecks(start, next, one));
    EXPECT_FALSE(reports_->addChecks(start, next, one));
    EXPECT_EQ(1, counts()["5/1/2027-01-03"]);
    EXPECT_EQ(10, reports_->checkLogPosition().readTo);
}

INSTANTIATE_TEST_SUITE_P(Stores, ChecksLogTest,
                         testing::Values(StoreKind::sqlite, StoreKind::postgres), storeName);

}  // namespace
}  // namespace fenwix_test
