// The machine's count of service-object reports: what each report adds, what it carries, and
// that reports of two processes at once all count.
#include "tests/report/report_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

// Without a display every prompt answers No, so these reports count but are never sent.
class ErrorCounter : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        startReportServer();
    }

    static void report() {
        fx::Fenwix fenwix;
        fenwix.debug(false, nullptr);
    }

    WithoutDisplay noDisplay_;
};

struct StoredCount {
    const char* name;
    // The counter's value before the report; type REG_NONE: no value.
    RawValue before;
    RawValue after;
};

void PrintTo(const StoredCount& c, std::ostream* out) {
    *out << c.name;
}

class ErrorCounterValue : public ErrorCounter, public ::testing::WithParamInterface<StoredCount> {};

TEST_P(ErrorCounterValue, EachReportAddsOne) {
    const StoredCount& c = GetParam();
    createKey(kOrvak);
    if (c.before.type != REG_NONE) {
        setRaw(kOrvak, kCounter, c.before);
    }
    report();
    EXPECT_EQ(c.after, value(kOrvak, kCounter));
    EXPECT_TRUE(server_->requests().empty());
}

// Whatever the value's type, its first four bytes are the count; one longer than four bytes
// cannot be read and counts as none.
const StoredCount kStoredCounts[] = {
    {"Missing", {}, dwordValue(1)},
    {"Stored", dwordValue(41), dwordValue(42)},
    {"Negative", dwordValue(-5), dwordValue(-4)},
    {"Wraps", dwordValue(0x7FFFFFFF), dwordValue(-2147483647 - 1)},
    {"ShortValue", {REG_BINARY, std::string("\x02", 1)}, dwordValue(3)},
    {"TextValue", {REG_SZ, std::string("7\0", 2)}, dwordValue('7' + 1)},
    {"LongValue", {REG_BINARY, std::string(8, '\x01')}, dwordValue(1)},
};

INSTANTIATE_TEST_SUITE_P(Values, ErrorCounterValue, ::testing::ValuesIn(kStoredCounts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorCounter, WithoutTheSettingsKeyNothingIsCreated) {
    report();
    EXPECT_FALSE(keyExists(kOrvak));
}

TEST_F(ErrorCounter, WithoutADisplayNothingIsSent) {
    createKey(kOrvak);
    report();
    report();
    char custom[] = "stand-alone";
    Fenwix_StandAlone_SendBugReport(custom);
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_EQ(dwordValue(2), value(kOrvak, kCounter));
    EXPECT_TRUE(settings::process.adSuppressed);
}

// Each report's read, increment and write is one change of the store: had two of them
// interleaved, a count would be lost. A report spends most of its time in the prompt, so each
// process reports from several threads at once to keep the increments of both close together.
TEST_F(ErrorCounter, TwoProcessesReportingAtOnceLoseNoCount) {
    constexpr int kThreads = 8;
    constexpr int kEachThread = 25;
    constexpr int kEach = kThreads * kEachThread;
    createKey(kOrvak);
    const platform::RegistryLayout store{dir_ + "/registry.db", true, ""};
    // No connection of this process may cross fork().
    platform::selectRegistry({dir_ + "/none.db", false, ""});
    int gate[2];
    ASSERT_EQ(0, ::pipe(gate));
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            while (::read(gate[0], &byte, 1) < 0) {
            }
            platform::selectRegistry(store);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([] {
                    for (int n = 0; n < kEachThread; ++n) {
                        report();
                    }
                });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    platform::selectRegistry(store);
    EXPECT_EQ(dwordValue(2 * kEach), value(kOrvak, kCounter));
    EXPECT_TRUE(server_->requests().empty());
}

// What the report carries as its count, seen in the posted text.
class ErrorCountInReport : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        startReportServer();
    }

    // The "errorCount" line of every report posted so far.
    std::vector<std::string> postedCounts() const {
        std::vector<std::string> counts;
        for (const std::string& text : postedReports()) {
            const auto start = text.find("\nerrorCount: ");
            counts.push_back(start == std::string::npos
                                 ? "none"
                                 : text.substr(start + 1, text.find('\n', start + 1) - start - 1));
        }
        return counts;
    }

    static void reportAndAnswer(Answer answer) {
        fx::Fenwix fenwix;
        answerPrompt([&] { fenwix.debug(false, nullptr); }, "Fatal exception.", answer);
    }

    XvfbServer x_;
};

// The count goes up before the player is asked, so a declined report counts too.
TEST_F(ErrorCountInReport, TheFirstReportIsOneAndADeclinedOneCounts) {
    createKey(kOrvak);
    reportAndAnswer(Answer::yes);
    reportAndAnswer(Answer::escape);
    reportAndAnswer(Answer::yes);
    EXPECT_EQ((std::vector<std::string>{"errorCount: 1", "errorCount: 3"}), postedCounts());
    EXPECT_EQ(dwordValue(3), value(kOrvak, kCounter));
}

TEST_F(ErrorCountInReport, AStoreWithoutRightsCountsZeroAndKeepsItsValue) {
    setDword(kOrvak, kCounter, 41);
    platform::selectRegistry({dir_ + "/registry.db", false, ""});
    reportAndAnswer(Answer::yes);
    EXPECT_EQ(std::vector<std::string>{"errorCount: 0"}, postedCounts());
    EXPECT_EQ(dwordValue(41), value(kOrvak, kCounter));
}

TEST_F(ErrorCountInReport, WithoutTheSettingsKeyTheCountIsZero) {
    reportAndAnswer(Answer::yes);
    EXPECT_EQ(std::vector<std::string>{"errorCount: 0"}, postedCounts());
    EXPECT_FALSE(keyExists(kOrvak));
}

}  // namespace
}  // namespace fenwix_test
