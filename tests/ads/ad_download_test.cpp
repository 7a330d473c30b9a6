// Fetching an ad's archive over HTTP into a file, and the folder operations around it, against a
// scripted peer that answers with exact bytes.
#include "ads/AdRecord.h"
#include "settings/Settings.h"
#include "tests/ads/ad_test_support.h"
#include "tests/net/short_limits.h"
#include "tests/support/CappedMemory.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TlsSite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using Tree = std::vector<std::string>;
using namespace std::chrono_literals;

std::string address(const ScriptedServer& server, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
}

// Bytes that differ from piece to piece, so a piece stored twice or out of order shows.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    return bytes;
}

std::string answerWith(const std::string& body, std::size_t announced) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" + body;
}

std::string replaced(std::string text, const std::string& token, const std::string& by) {
    if (const auto at = text.find(token); at != std::string::npos) {
        text.replace(at, token.size(), by);
    }
    return text;
}

class AdDownloadTest : public AdFolderTest {};

TEST_F(AdDownloadTest, PresentAdIsNeitherFetchedNorTouched) {
    ScriptedServer server({});
    writeFile(adFolder(7) + "/index.html", "kept");
    writeFile(adFolder(7) + "/extra.txt", "kept too");
    const Tree before = treeOf(sandbox_);

    EXPECT_TRUE(newAd(7, address(server, "/ads/7.zip"))->download());
    EXPECT_TRUE(server.seen().empty());
    EXPECT_EQ(before, treeOf(sandbox_));
    EXPECT_EQ("kept", readFile(adFolder(7) + "/index.html"));
}

// ---- downloadToFile: what the response holds ----

struct Response {
    const char* label;
    std::string answer;
    // The file before; null: there is none, nor a folder for it.
    const char* before;
    bool result;
    // The file after; none: there is none, nor a folder for it unless there was one before.
    std::optional<std::string> after;
};

void PrintTo(const Response& c, std::ostream* out) {
    *out << c.label;
}

class DownloadToFileResponse : public AdFolderTest,
                               public ::testing::WithParamInterface<Response> {};

TEST_P(DownloadToFileResponse, StoresOnlyAWholeAnnouncedBody) {
    const Response& c = GetParam();
    const std::string folder = sandbox_ + "/ad";
    const std::string file = folder + "/tmparchive.zip";
    if (c.before != nullptr) {
        writeFile(file, c.before);
    }
    ScriptedServer server({Reply::bytes(c.answer)});

    EXPECT_EQ(c.result, newAd(7, "")->downloadToFile(address(server, "/ads/7.zip"),
                                                     sandbox_ + "\\ad\\tmparchive.zip"));
    ASSERT_EQ(1u, server.seen().size());
    EXPECT_EQ("GET /ads/7.zip HTTP/1.1\r\nconnection: close\r\nhost: 127.0.0.1\r\n\r\n",
              server.requests()[0]);
    if (c.after) {
        EXPECT_EQ(*c.after, readFile(file));
    } else {
        EXPECT_FALSE(exists(file)) << "nothing of a failed download stays";
        if (c.before == nullptr) {
            EXPECT_FALSE(exists(folder)) << "the folder is made only for a body to store";
        }
    }
}

const std::string kManyPieces = patterned((std::size_t{1} << 20) + 5);

INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadToFileResponse,
    ::testing::Values(
        Response{"ErrorPageWithLengthIsStored",
                 "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", nullptr, true,
                 "not found"},
        Response{"ExistingFileIsReplaced", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew",
                 "older and longer", true, "new"},
        Response{"NoContentLength", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbody to the end",
                 nullptr, false, std::nullopt},
        Response{"ContentLengthZero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", nullptr,
                 false, std::nullopt},
        Response{"ContentLengthNegative", "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\nbody",
                 nullptr, false, std::nullopt},
        // The body goes into the file as it comes: the file it replaced cannot come back.
        Response{"CutOffBodyRemovesTheFileItReplaced",
                 "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", "old", false, std::nullopt},
        Response{"CutOffBodyMakesNoFile", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd",
                 nullptr, false, std::nullopt},
        Response{"ClosedBeforeTheStatusLine", "", nullptr, false, std::nullopt},
        Response{"ClosedInsideTheHead", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", nullptr, false,
                 std::nullopt},
        Response{"LengthOfTwoGiBThatNeverComes",
                 "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\nabc", nullptr, false,
                 std::nullopt},
        Response{"BodyOfManyPiecesStoredWhole", answerWith(kManyPieces, kManyPieces.size()),
                 nullptr, true, kManyPieces},
        Response{"CutOffAfterSomePiecesLeavesNothing",
                 answerWith(kManyPieces.substr(0, 600000), kManyPieces.size()), nullptr, false,
                 std::nullopt},
        // Read in 32 bits, the length would be 10, and the first 10 bytes a whole body.
        Response{"LengthBeyond32BitsNotWrapped", answerWith("0123456789", 4294967306u), nullptr,
                 false, std::nullopt},
        Response{"LengthAboveTheArchiveLimit", answerWith("abc", (std::size_t{256} << 20) + 1),
                 nullptr, false, std::nullopt}),
    [](const ::testing::TestParamInfo<Response>& info) { return info.param.label; });

// ---- downloadToFile: where the file goes ----

struct Destination {
    const char* label;
    // "<sandbox>" stands for the sandbox folder (written with slashes).
    const char* path;
    bool result;
    // What the download adds to the sandbox.
    Tree made;
};

void PrintTo(const Destination& c, std::ostream* out) {
    *out << c.label;
}

class DownloadToFileDestination : public AdFolderTest,
                                  public ::testing::WithParamInterface<Destination> {};

TEST_P(DownloadToFileDestination, MakesFoldersOnlyBeforeTheLastBackslash) {
    const Destination& c = GetParam();
    ScriptedServer server({Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody")});

    EXPECT_EQ(c.result, newAd(7, "")->downloadToFile(address(server, "/7.zip"),
                                                     replaced(c.path, "<sandbox>", sandbox_)));
    Tree expected = c.made;
    expected.push_back("ads/");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, treeOf(sandbox_));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DownloadToFileDestination,
    ::testing::Values(
        Destination{"BackslashPathGetsItsFolders",
                    "<sandbox>\\a\\b\\f.zip",
                    true,
                    {"a/", "a/b/", "a/b/f.zip"}},
        Destination{"NoBackslashMakesNoFolder", "<sandbox>/a/b/f.zip", false, {}},
        Destination{"OnlyBackslashAtTheStartMakesNoFolder", "\\<sandbox>/a/f.zip", false, {}},
        Destination{"NoBackslashIntoAnExistingFolder", "<sandbox>/f.zip", true, {"f.zip"}}),
    [](const ::testing::TestParamInfo<Destination>& info) { return info.param.label; });

// ---- downloadToFile: no exchange ----

class DownloadToFileScheme : public AdFolderTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(DownloadToFileScheme, OtherThanHttpIsRefusedWithoutConnecting) {
    ScriptedServer server({});
    const std::string url = replaced(GetParam(), "<port>", std::to_string(server.port()));

    EXPECT_FALSE(newAd(7, "")->downloadToFile(url, sandbox_ + "\\ad\\f.zip"));
    EXPECT_TRUE(server.seen().empty());
    EXPECT_EQ(Tree{"ads/"}, treeOf(sandbox_));
}

INSTANTIATE_TEST_SUITE_P(Urls, DownloadToFileScheme,
                         ::testing::Values("ftp://127.0.0.1:<port>/7.zip",
                                           "127.0.0.1:<port>/7.zip"));

// ---- downloadToFile: bounded in time and memory ----

struct Late {
    const char* label;
    std::string answer;
    bool holdOpen;
    std::chrono::milliseconds gap;
    // The caller's deadline from the start; zero: the two-argument form and its default.
    std::chrono::milliseconds deadline;
};

void PrintTo(const Late& c, std::ostream* out) {
    *out << c.label;
}

class DownloadToFileOutOfTime : public AdFolderTest, public ::testing::WithParamInterface<Late> {};

// With the limits shortened to 300 ms of silence and 1.5 s for an exchange.
TEST_P(DownloadToFileOutOfTime, FailsAndLeavesNothing) {
    const Late& c = GetParam();
    net_test::ShortLimits limits;
    Reply reply = Reply::bytes(c.answer).slowly(c.gap);
    ScriptedServer server({c.holdOpen ? reply.holdingOpen() : reply});
    const auto ad = newAd(7, "");
    const std::string url = address(server, "/ads/7.zip");
    const std::string path = sandbox_ + "\\ad\\tmparchive.zip";

    EXPECT_FALSE(c.deadline == 0ms ? ad->downloadToFile(url, path)
                                   : ad->downloadToFile(
                                         url, path, std::chrono::steady_clock::now() + c.deadline));
    EXPECT_EQ(Tree{"ads/"}, treeOf(sandbox_));
}

// 60 bytes 20 ms apart: a whole answer in 1.2 s, within the exchange's 1.5 s but not within the
// caller's 400 ms.
const std::string kDripped = answerWith(std::string(20, 'z'), 20);

INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadToFileOutOfTime,
    ::testing::Values(Late{"NeverAnswers", "", true, 0ms, 0ms},
                      Late{"BodyStalls", answerWith("abc", 10), true, 0ms, 0ms},
                      Late{"DripsPastTheExchangeLimit", answerWith(std::string(100, 'z'), 100),
                           false, 20ms, 0ms},
                      Late{"DripsPastTheCallersDeadline", kDripped, false, 20ms, 400ms}),
    [](const ::testing::TestParamInfo<Late>& info) { return info.param.label; });

TEST_F(AdDownloadTest, DrippedAnswerWithinTheLimitsIsStored) {
    // Its 59 bytes take 1.2 s when every gap is exact; a loaded machine, or Wine's timer, makes
    // the gaps longer, so the exchange may last a few seconds here.
    net_test::ShortLimits limits(300ms, 300ms, 4s);
    ScriptedServer server({Reply::bytes(kDripped).slowly(20ms)});
    EXPECT_TRUE(newAd(7, "")->downloadToFile(address(server, "/ads/7.zip"),
                                             sandbox_ + "\\ad\\tmparchive.zip"));
    EXPECT_EQ(std::string(20, 'z'), readFile(sandbox_ + "/ad/tmparchive.zip"));
}

struct Capped {
    const char* label;
    // Made only when the row runs: the large answer would cost every test of the program.
    // The scripted peer's answer; over TLS, the archive that nginx serves.
    std::string (*answer)();
    bool result;
    std::size_t stored;
    bool overTls;
};

void PrintTo(const Capped& c, std::ostream* out) {
    *out << c.label;
}

class DownloadToFileDeathTest : public AdFolderTest,
                                public ::testing::WithParamInterface<Capped> {};

// More than the cap leaves, so a buffer of the announced length cannot be had.
const std::size_t kBeyondTheCap = kCapHeadroomBytes + (std::size_t{4} << 20);

// The announced length is no memory to reserve: a body larger than the memory the process may
// still take goes to the file whole, and an announcement of 2 GiB fails at once.
TEST_P(DownloadToFileDeathTest, KeepsMemoryBounded) {
    if (kCapMeaningless) {
        GTEST_SKIP() << "the sanitizer's allocator cannot report failure to its caller";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Capped& c = GetParam();
    std::optional<ScriptedServer> server;
    std::optional<TlsSite> site;
    std::string url;
    if (c.overTls) {
        site.emplace(TlsSite::Certificate::good);
        site->put("/ads/7.zip", c.answer());
        settings::current.updateCa = site->caFile();
        url = site->url("/ads/7.zip");
    } else {
        server.emplace(std::vector<Reply>{Reply::bytes(c.answer())});
        url = address(*server, "/ads/7.zip");
    }
    const auto ad = newAd(7, "");
    const std::string file = sandbox_ + "/ad/tmparchive.zip";
    EXPECT_EXIT(exitWithCappedMemory([&] {
                    const bool result = ad->downloadToFile(url, sandbox_ + "\\ad\\tmparchive.zip");
                    std::error_code missing;
                    const auto size = std::filesystem::file_size(file, missing);
                    return result == c.result && (missing ? 0 : size) == c.stored;
                }),
                ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadToFileDeathTest,
    ::testing::Values(Capped{"AnnouncedTwoGiBWithoutABody",
                             [] { return answerWith("abc", (std::size_t{2} << 30) - 1); }, false, 0,
                             false},
                      Capped{"BodyBeyondTheCapStoredWhole",
                             [] { return answerWith(patterned(kBeyondTheCap), kBeyondTheCap); },
                             true, kBeyondTheCap, false},
                      Capped{"BodyBeyondTheCapStoredWholeOverTls",
                             [] { return patterned(kBeyondTheCap); }, true, kBeyondTheCap, true}),
    [](const ::testing::TestParamInfo<Capped>& info) { return info.param.label; });

TEST_F(AdDownloadTest, UnreachableServerIsReportedOnStandardError) {
    const std::string url = "http://127.0.0.1:" + std::to_string(refusedPort()) + "/7.zip";

    ::testing::internal::CaptureStderr();
    const bool result = newAd(7, "")->downloadToFile(url, sandbox_ + "\\ad\\f.zip");
    EXPECT_EQ("Exception on update (E3)!\n", ::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(result);
    EXPECT_EQ(Tree{"ads/"}, treeOf(sandbox_));
}

// ---- Folders ----

TEST_F(AdDownloadTest, CreateDirectoriesMakesEveryMissingFolder) {
    writeFile(sandbox_ + "/file", "a file");
    const Counted<ads::AdRecord> ad = newAd(7, "");

    ad->createDirectories((sandbox_ + "\\a\\b\\c").c_str());
    ad->createDirectories((sandbox_ + "\\x\\y\\").c_str());
    ad->createDirectories((sandbox_ + "\\a\\b\\c").c_str());
    ad->createDirectories((sandbox_ + "\\file\\sub").c_str());
    EXPECT_EQ((Tree{"a/", "a/b/", "a/b/c/", "ads/", "file", "x/", "x/y/"}), treeOf(sandbox_));
}

}  // namespace
}  // namespace fenwix_test
