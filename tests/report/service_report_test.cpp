// Fenwix::debug as a game calls it: the report it posts, the prompt it shows, and when it sends.
#include "tests/report/report_prompt.h"

#include <string>
#include <vector>

namespace fenwix_test {
namespace {

// A game's string table of 35 entries with its own error-prompt texts.
class StringTable {
public:
    StringTable(const std::string& caption, const std::string& text) : texts_(35) {
        texts_[0] = "Gem Drop";
        texts_[1] = "Welcome to ";
        texts_[31] = caption;
        texts_[32] = text;
        for (std::string& t : texts_) {
            pointers_.push_back(t.data());
        }
    }
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

class ServiceReport : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        createKey(kOrvak);
        startReportServer();
    }

    Desktop desktop_;
};

struct ServiceCase {
    const char* name;
    // Whether the game ran init with a record (game set 12, skinned 7) and a string table.
    bool initialised;
    bool systemException;
    const char* customText;
    const char* caption;
    std::vector<std::string> lines;
};

void PrintTo(const ServiceCase& c, std::ostream* out) {
    *out << c.name;
}

class ServiceReportText : public ServiceReport,
                          public ::testing::WithParamInterface<ServiceCase> {};

// The whole posted text, line by line; the machine's lines are checked for their meaning by the
// tests of the system values.
TEST_P(ServiceReportText, PostsTheReportOnYes) {
    const ServiceCase& c = GetParam();
    storeGame(5, 12, 7);
    StringTable strings("Gem Drop hit a snag", "Tell the makers?");
    fx::Fenwix fenwix;
    if (c.initialised) {
        fenwix.init(5, nullptr, nullptr, strings.get(), false);
    }
    std::string custom = c.customText != nullptr ? c.customText : "";
    answerPrompt(
        [&] { fenwix.debug(c.systemException, c.customText != nullptr ? custom.data() : nullptr); },
        c.caption, Answer::yes);

    const MachineLines machine = machineLines();
    std::string expected;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        expected += (i > 0 ? "\n" : "") + c.lines[i];
        if (i == 2) {
            expected += "\n" + machine.processVersion;
        } else if (i == 4) {
            expected += "\n" + machine.os + "\n" + machine.system + "\n" + machine.startup;
        }
    }
    EXPECT_EQ(std::vector<std::string>{expected}, postedReports());
    ASSERT_EQ(1u, server_->requests().size());
    EXPECT_EQ(0u, server_->requests()[0].rfind("POST /bugs HTTP/1.1\r\n", 0));
}

const ServiceCase kServiceCases[] = {
    {"GameWithStringTable",
     true,
     true,
     "boom",
     "Gem Drop hit a snag",
     {"Orvak debug report", "product: 12", "SkinnedGameID: 7", "SystemException: true",
      "errorCount: 1", "Custom text:", "boom"}},
    {"NoRecordNoStringTable",
     false,
     false,
     nullptr,
     "Fatal exception.",
     {"Orvak debug report", "product: Unknown", "SkinnedGameID: Unknown", "SystemException: false",
      "errorCount: 1", "Custom text:", ""}},
    {"CustomTextKeepsItsLineEnds",
     true,
     false,
     "first\r\nsecond\n",
     "Gem Drop hit a snag",
     {"Orvak debug report", "product: 12", "SkinnedGameID: 7", "SystemException: false",
      "errorCount: 1", "Custom text:", "first\r\nsecond\n"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ServiceReportText, ::testing::ValuesIn(kServiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every line end of the report travels as %0A in the single field "data".
TEST_F(ServiceReport, TheFormFieldIsDataWithEncodedLineEnds) {
    fx::Fenwix fenwix;
    char custom[] = "a b\nc";
    answerPrompt([&] { fenwix.debug(true, custom); }, "Fatal exception.", Answer::yes);
    ASSERT_EQ(1u, server_->requests().size());
    const std::string body = bodyOf(server_->requests()[0]);
    EXPECT_EQ(0u, body.rfind("data=Orvak+debug+report%0Aproduct%3A+Unknown%0ASkinnedGameID%3A+"
                             "Unknown%0AProcessVersion%3A+",
                             0))
        << body;
    const std::string tail = "%0ACustom+text%3A%0Aa+b%0Ac";
    EXPECT_EQ(body.size() - tail.size(), body.rfind(tail)) << body;
    EXPECT_EQ(std::string::npos, body.find('\n'));
}

class ServiceReportDeclined : public ServiceReport, public ::testing::WithParamInterface<Answer> {};

TEST_P(ServiceReportDeclined, SendsNothing) {
    fx::Fenwix fenwix;
    answerPrompt([&] { fenwix.debug(false, nullptr); }, "Fatal exception.", GetParam());
    EXPECT_TRUE(server_->requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, ServiceReportDeclined,
                         ::testing::Values(Answer::escape, Answer::closeBox),
                         [](const auto& info) { return std::string(answerName(info.param)); });

// A report whose address cannot be reached comes back all the same.
TEST_F(ServiceReport, AnUnreachableAddressIsIgnored) {
    settings::current.debugUrl = "http://127.0.0.1:" + std::to_string(refusedPort()) + "/bugs";
    fx::Fenwix fenwix;
    answerPrompt([&] { fenwix.debug(false, nullptr); }, "Fatal exception.", Answer::yes);
    EXPECT_EQ(dwordValue(1), value(kOrvak, kCounter));
}

}  // namespace
}  // namespace fenwix_test
