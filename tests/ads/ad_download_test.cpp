// Fetching an ad's archive over HTTP into a file, and the folder operations around it, against a
// scripted peer that answers with exact bytes.
#include "ads/AdRecord.h"
#include "ads/AdSync.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using orvak::fenwix::removeDirectoryTree;
using Tree = std::vector<std::string>;

std::string address(const ScriptedServer& server, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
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
    // The file before and after; null: there is none (and, before, no folder for it either).
    const char* before;
    bool result;
    const char* after;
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
    if (c.after != nullptr) {
        EXPECT_EQ(c.after, readFile(file));
    } else {
        EXPECT_FALSE(exists(file));
        EXPECT_FALSE(exists(folder)) << "the folder is made only for a body to store";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadToFileResponse,
    ::testing::Values(
        Response{"ErrorPageWithLengthIsStored",
                 "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", nullptr, true,
                 "not found"},
        Response{"ExistingFileIsReplaced", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew",
                 "older and longer", true, "new"},
        Response{"NoContentLength", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbody to the end",
                 nullptr, false, nullptr},
        Response{"ContentLengthZero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", nullptr,
                 false, nullptr},
        Response{"ContentLengthNegative", "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\nbody",
                 nullptr, false, nullptr},
        Response{"CutOffBodyLeavesTheFileAlone",
                 "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", "old", false, "old"},
        Response{"CutOffBodyMakesNoFile", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd",
                 nullptr, false, nullptr},
        Response{"ClosedBeforeTheStatusLine", "", nullptr, false, nullptr},
        Response{"ClosedInsideTheHead", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", nullptr, false,
                 nullptr},
        Response{"LengthOfTwoGiBThatNeverComes",
                 "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\nabc", nullptr, false,
                 nullptr}),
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
                         ::testing::Values("https://127.0.0.1:<port>/7.zip",
                                           "ftp://127.0.0.1:<port>/7.zip",
                                           "127.0.0.1:<port>/7.zip"));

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
    const Counted<orvak::fenwix::AdRecord> ad = newAd(7, "");

    ad->createDirectories((sandbox_ + "\\a\\b\\c").c_str());
    ad->createDirectories((sandbox_ + "\\x\\y\\").c_str());
    ad->createDirectories((sandbox_ + "\\a\\b\\c").c_str());
    ad->createDirectories((sandbox_ + "\\file\\sub").c_str());
    EXPECT_EQ((Tree{"a/", "a/b/", "a/b/c/", "ads/", "file", "x/", "x/y/"}), treeOf(sandbox_));
}

TEST_F(AdDownloadTest, RemoveDirectoryTreeDeletesTheTreeButNotWhatItsLinksName) {
    const std::string outside = sandbox_ + "/outside";
    writeFile(outside + "/keep.txt", "keep");
    const std::string ad = adFolder(7);
    writeFile(ad + "/index.html", "page");
    writeFile(ad + "/img/a.gif", "a");
    writeFile(ad + "/img/deep/deeper/b.bin", "b");
    std::filesystem::create_directories(ad + "/img/empty");
    std::filesystem::create_directory_symlink(outside, ad + "/img/folder-link");
    std::filesystem::create_symlink(outside + "/keep.txt", ad + "/file-link");

    removeDirectoryTree(orvak::fenwix::adDir + "\\7");
    EXPECT_EQ((Tree{"ads/", "outside/", "outside/keep.txt"}), treeOf(sandbox_));
}

TEST_F(AdDownloadTest, RemoveDirectoryTreeDeletesAnEmptyFolder) {
    std::filesystem::create_directories(adFolder(7));

    removeDirectoryTree(orvak::fenwix::adDir + "\\7");
    EXPECT_EQ(Tree{"ads/"}, treeOf(sandbox_));
}

TEST_F(AdDownloadTest, RemoveDirectoryTreeOfAMissingFolderChangesNothing) {
    writeFile(adFolder(8) + "/index.html", "page");

    removeDirectoryTree(orvak::fenwix::adDir + "\\7");
    EXPECT_EQ((Tree{"ads/", "ads/8/", "ads/8/index.html"}), treeOf(sandbox_));
}

}  // namespace
}  // namespace fenwix_test
