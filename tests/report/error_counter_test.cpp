// The machine's count of service-object reports: what each report adds to the stored value.
#include "tests/report/report_fixture.h"

#include <string>

namespace fenwix_test {
namespace {

class ErrorCounter : public CountingReportTest {};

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

TEST_F(ErrorCounter, DeclinedReportsAreCountedButNotSent) {
    createKey(kOrvak);
    report();
    report();
    char custom[] = "stand-alone";
    Fenwix_StandAlone_SendBugReport(custom);
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_EQ(dwordValue(2), value(kOrvak, kCounter));
    EXPECT_TRUE(settings::process.adSuppressed);
}

}  // namespace
}  // namespace fenwix_test
