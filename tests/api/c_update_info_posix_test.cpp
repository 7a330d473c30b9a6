// The stand-alone update check of the C interface: the answer lands in the plain struct, texts
// longer than its arrays are cut and NUL-terminated with their full lengths given, a failed
// check leaves nothing of what the struct held before, and a check without a struct still gives
// its result.
#include <fenwix_c.h>

#include <cstring>
#include <ostream>
#include <string>

#include "fresh_process_posix.h"
#include "tests/support/ScriptedServer.h"

namespace api_test {
namespace {

using fenwix_test::Reply;
using fenwix_test::ScriptedServer;

constexpr unsigned int kGame = 12;

struct UpdateCase {
    const char* name;
    // The update service's answer body; none: no service listens.
    const char* answer;
    int result;
    std::string version;
    std::string text;
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kLongVersion(FENWIX_UPDATE_VERSION_SIZE + 10, '7');
const std::string kLongText(FENWIX_UPDATE_TEXT_SIZE + 500, 'x');

std::string answerWith(const std::string& version, const std::string& line) {
    return "CheckDownloadableUpdate\r\ntrue\r\n" + version + "\r\n1\r\n" + line + "\r\n0\r\n";
}

const std::string kTwoLines =
    "CheckDownloadableUpdate\r\ntrue\r\n2.0\r\n2\r\nNew levels\r\nFaster start\r\n0\r\n";
const std::string kNone = "CheckDownloadableUpdate\r\nfalse\r\n1.0\r\n0\r\n";
const std::string kLong = answerWith(kLongVersion, kLongText);

const UpdateCase kCases[] = {
    {"Update", kTwoLines.c_str(), FENWIX_UPDATE_AVAILABLE, "2.0", "New levels\nFaster start"},
    // Without description lines the text is a single space, as the C++ class gives it.
    {"NoUpdate", kNone.c_str(), FENWIX_UPDATE_NONE, "1.0", " "},
    {"TextsLongerThanTheArrays", kLong.c_str(), FENWIX_UPDATE_AVAILABLE, kLongVersion, kLongText},
    {"NoService", nullptr, FENWIX_UPDATE_FAILED, "", " "},
};

// The array's contents: text cut to fit before the NUL.
void expectCut(const char* array, std::size_t arraySize, const std::string& text) {
    const std::string kept = text.substr(0, arraySize - 1);
    EXPECT_EQ(kept.size(), std::strlen(array));
    EXPECT_EQ(kept, std::string(array));
}

class CheckUpdateTest : public FreshProcessTest,
                        public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(CheckUpdateTest, FillsTheStruct) {
    const UpdateCase& c = GetParam();
    beforeLoad(gameKey(kGame) + dword("gamesetid", 5) + text("version", "1.0"));
    inFreshProcess([&] {
        // Two checks: one into a struct, one without.
        const Reply reply =
            Reply::bytes(std::string("HTTP/1.1 200 OK\r\n\r\n") + (c.answer ? c.answer : ""));
        ScriptedServer server({reply, reply});
        const int port = c.answer != nullptr ? server.port() : fenwix_test::refusedPort();
        const std::string folder = std::filesystem::path(store_.file()).parent_path().string();
        store_.import(key("SOFTWARE\\Orvak") + text("updatehost", "127.0.0.1") +
                      dword("updateport", port) + text("updateservlet", "/update") +
                      text("addir", folder + "/ads"));
        // Reads the settings just stored.
        fenwix_standalone_init(kGame, nullptr, nullptr);

        fenwix_update_info info;
        std::memset(&info, 'Z', sizeof info);
        EXPECT_EQ(c.result, fenwix_standalone_check_update(&info));
        EXPECT_EQ(c.result, info.result);
        EXPECT_EQ(c.version.size(), info.latest_version_length);
        expectCut(info.latest_version, sizeof info.latest_version, c.version);
        EXPECT_EQ(c.text.size(), info.text_length);
        expectCut(info.text, sizeof info.text, c.text);
        EXPECT_EQ(c.result, fenwix_standalone_check_update(nullptr));
    });
}

INSTANTIATE_TEST_SUITE_P(, CheckUpdateTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace api_test
