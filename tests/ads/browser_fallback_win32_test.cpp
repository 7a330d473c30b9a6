// Opening a page without the automation object: a Chromium-family browser found on the machine,
// else the shell. The recording program stands in for the browser (registered where the lookup
// looks) and for the shell's handler of a page type only these tests use.
#include "ads/BrowserWindow.h"
#include "tests/support/win32/BrowserStandIn.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using ads::openBrowserWindow;

const char* const kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// No automation object, no browser registered, and the shell's handlers of the test's own URL
// scheme and file type: "open" and the default verb "view" both start the recording program,
// which gets the verb as its first argument.
class NoAutomation {
public:
    NoAutomation()
        : explorer_(HKEY_LOCAL_MACHINE, kExplorerClassKey),
          userEdge_(HKEY_CURRENT_USER, std::string(kAppPaths) + "msedge.exe"),
          userChrome_(HKEY_CURRENT_USER, std::string(kAppPaths) + "chrome.exe"),
          machineEdge_(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "msedge.exe"),
          machineChrome_(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "chrome.exe"),
          scheme_(HKEY_LOCAL_MACHINE, "Software\\Classes\\fenwix-test-page"),
          extension_(HKEY_LOCAL_MACHINE, "Software\\Classes\\.fenwixtestpage"),
          fileType_(HKEY_LOCAL_MACHINE, "Software\\Classes\\FenwixTestPage") {
        scheme_.set("", "", "URL:fenwix test page");
        scheme_.set("", "URL Protocol", "");
        handlers(scheme_);
        extension_.set("", "", "FenwixTestPage");
        handlers(fileType_);
    }

    const ScopedRegistryKey& userEdge() const { return userEdge_; }
    const ScopedRegistryKey& userChrome() const { return userChrome_; }
    const ScopedRegistryKey& machineChrome() const { return machineChrome_; }
    const LaunchRecords& records() const { return records_; }

private:
    static void handlers(const ScopedRegistryKey& key) {
        key.set("shell", "", "view");
        for (const char* verb : {"open", "view"}) {
            key.set(std::string("shell\\") + verb + "\\command", "",
                    "\"" + recordingProgram() + "\" " + verb + " \"%1\"");
        }
    }

    ScopedRegistryKey explorer_;
    ScopedRegistryKey userEdge_;
    ScopedRegistryKey userChrome_;
    ScopedRegistryKey machineEdge_;
    ScopedRegistryKey machineChrome_;
    ScopedRegistryKey scheme_;
    ScopedRegistryKey extension_;
    ScopedRegistryKey fileType_;
    LaunchRecords records_;
};

struct ShellCase {
    const char* name;
    // A page of the test's URL scheme, or (empty) a local file of its file type.
    const char* url;
    int width;
    int height;
    bool plain;
};

void PrintTo(const ShellCase& row, std::ostream* out) {
    *out << row.name;
}

class ShellFallback : public testing::TestWithParam<ShellCase> {
protected:
    NoAutomation machine_;
};

// One "open" of the address as given, shown normally; size and chrome play no part.
TEST_P(ShellFallback, OpensTheAddressAsGiven) {
    const ShellCase& row = GetParam();
    ScopedFolder pages("fenwix-pages");
    std::string url = row.url;
    if (url.empty()) {
        url = pages.path() + "\\my ads\\index.fenwixtestpage";
        std::filesystem::create_directories(pages.path() + "\\my ads");
        std::ofstream(url) << "<html></html>";
    }
    openBrowserWindow(url, row.width, row.height, row.plain);
    const std::vector<Launch> launches = machine_.records().settle();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ((std::vector<std::string>{"open", url}), launches[0].arguments);
    EXPECT_EQ(std::to_string(SW_SHOW), launches[0].show);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShellFallback,
    testing::Values(ShellCase{"ad_page_size_ignored", "fenwix-test-page:ad?gamesetid=77&r=4", 560,
                              345, true},
                    ShellCase{"update_page", "fenwix-test-page:update?s=0&g=0", 0, 0, false},
                    ShellCase{"local_path_not_made_a_url", "", 560, 345, true}),
    [](const testing::TestParamInfo<ShellCase>& info) { return info.param.name; });

std::string localAppData() {
    char folder[MAX_PATH];
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

std::vector<std::string> placementArguments(int width, int height) {
    const SystemPlacement p = systemPlacement(width, height);
    return {"--window-size=" + std::to_string(p.width) + "," + std::to_string(p.height),
            "--window-position=" + std::to_string(p.left) + "," + std::to_string(p.top)};
}

struct ChromiumCase {
    const char* name;
    const char* url;
    int width;
    int height;
    bool plain;
    // The page's argument, before the placement.
    const char* page;
    bool placed;
};

void PrintTo(const ChromiumCase& row, std::ostream* out) {
    *out << row.name;
}

class ChromiumFallback : public testing::TestWithParam<ChromiumCase> {
protected:
    NoAutomation machine_;
};

TEST_P(ChromiumFallback, StartedWithExactlyTheseArguments) {
    const ChromiumCase& row = GetParam();
    machine_.userEdge().set("", "", recordingProgram());
    openBrowserWindow(row.url, row.width, row.height, row.plain);
    const std::vector<Launch> launches = machine_.records().settle();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ(recordingProgram(), launches[0].program);
    std::vector<std::string> expected{row.page};
    if (row.placed) {
        const std::vector<std::string> placement = placementArguments(row.width, row.height);
        expected.insert(expected.end(), placement.begin(), placement.end());
    }
    expected.push_back("--user-data-dir=" + localAppData() + "\\Orvak\\browser");
    expected.push_back("--no-first-run");
    EXPECT_EQ(expected, launches[0].arguments) << launches[0].commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChromiumFallback,
    testing::Values(
        ChromiumCase{"ad_page_app_window", "C:\\Orvak\\my ads\\9\\index.html?gamesetid=77&r=4", 560,
                     345, true, "--app=file:///C:/Orvak/my%20ads/9/index.html?gamesetid=77&r=4",
                     true},
        ChromiumCase{"update_page_normal_window", "http://updates.example/page.jsp?s=0&g=0", 0, 0,
                     false, "http://updates.example/page.jsp?s=0&g=0", false},
        ChromiumCase{"negative_size_not_placed", "http://x/", -1, 345, true, "--app=http://x/",
                     false},
        // Quotes, spaces and backslashes cannot end the argument early or add one.
        ChromiumCase{"address_cannot_add_arguments", "http://x/a b\"c\\\\\" --evil=1 \\", 0, 0,
                     false, "http://x/a b\"c\\\\\" --evil=1 \\", false},
        ChromiumCase{"option_as_address_becomes_a_path", "--gpu-launcher=calc", 0, 0, false,
                     "file://--gpu-launcher%3Dcalc", false}),
    [](const testing::TestParamInfo<ChromiumCase>& info) { return info.param.name; });

TEST(ChromiumStartFailure, LeavesThePageToTheShell) {
    NoAutomation machine;
    ScopedFolder folder("fenwix-broken");
    const std::string notAProgram = folder.path() + "\\msedge.exe";
    std::ofstream(notAProgram) << "not a program";
    machine.userEdge().set("", "", notAProgram);
    openBrowserWindow("fenwix-test-page:ad", 560, 345, true);
    const std::vector<Launch> launches = machine.records().settle();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ((std::vector<std::string>{"open", "fenwix-test-page:ad"}), launches[0].arguments);
}

// Where the lookup finds a browser: the App Paths keys of the user and the machine (the value
// may be quoted or hold environment variables), and the program folders.
enum class Install {
    none,
    userEdge,
    machineChrome,
    quoted,
    expandable,
    missingFile,
    both,
    programFolder
};

struct LookupCase {
    const char* name;
    Install install;
};

void PrintTo(const LookupCase& row, std::ostream* out) {
    *out << row.name;
}

class ChromiumLookup : public testing::TestWithParam<LookupCase> {
protected:
    NoAutomation machine_;
};

std::string programFiles() {
    char folder[MAX_PATH];
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

TEST_P(ChromiumLookup, FindsTheInstalledBrowser) {
    const LookupCase& row = GetParam();
    const std::string program = recordingProgram();
    const std::string installed = programFiles() + "\\Google\\Chrome\\Application\\chrome.exe";
    ScopedEnvironment folder("FENWIX_TEST_PROGRAMS", programFolder());
    std::string expected = program;
    switch (row.install) {
        case Install::none:
            expected.clear();
            break;
        case Install::userEdge:
            machine_.userEdge().set("", "", program);
            break;
        case Install::machineChrome:
            machine_.machineChrome().set("", "", program);
            break;
        case Install::quoted:
            machine_.userChrome().set("", "", "\"" + program + "\"");
            break;
        case Install::expandable:
            machine_.userEdge().set("", "", "%FENWIX_TEST_PROGRAMS%\\recording_program.exe",
                                    REG_EXPAND_SZ);
            break;
        case Install::missingFile:
            machine_.userEdge().set("", "", programFolder() + "\\no_such_browser.exe");
            expected.clear();
            break;
        case Install::both:
            machine_.userChrome().set("", "", programFolder() + "\\browser_tests.exe");
            machine_.machineChrome().set("", "", programFolder() + "\\browser_tests.exe");
            machine_.userEdge().set("", "", program);
            break;
        case Install::programFolder:
            std::filesystem::create_directories(std::filesystem::path(installed).parent_path());
            std::filesystem::copy_file(program, installed);
            expected = installed;
            break;
    }
    EXPECT_EQ(expected, platform::findChromiumBrowser());
    if (row.install == Install::programFolder) {
        std::filesystem::remove_all(programFiles() + "\\Google");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChromiumLookup,
    testing::Values(LookupCase{"nothing_installed", Install::none},
                    LookupCase{"user_app_path", Install::userEdge},
                    LookupCase{"machine_app_path", Install::machineChrome},
                    LookupCase{"quoted_app_path", Install::quoted},
                    LookupCase{"app_path_with_variables", Install::expandable},
                    LookupCase{"app_path_to_a_missing_file", Install::missingFile},
                    LookupCase{"edge_before_chrome", Install::both},
                    LookupCase{"program_folder", Install::programFolder}),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fenwix_test
