// Opening a page through the automation object: the recording object, registered for the
// Internet Explorer class, writes down every call in order, and what its window went through.
#include "ads/BrowserWindow.h"
#include "tests/support/win32/BrowserStandIn.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using ads::openBrowserWindow;

// The recording object registered for the class for the scope, and the file it writes.
class RecordingAutomation {
public:
    RecordingAutomation()
        : records_("fenwix-automation"),
          variable_("FENWIX_TEST_BROWSER_RECORD", callsFile()),
          registration_(HKEY_LOCAL_MACHINE, kExplorerClassKey) {
        EXPECT_TRUE(windowsCanBeMade())
            << "no window can be made here: under Wine the prefix needs the null display driver "
               "(HKCU\\Software\\Wine\\Drivers, Graphics=null)";
        registration_.set("InprocServer32", "", programFolder() + "\\recording_browser.dll");
        registration_.set("InprocServer32", "ThreadingModel", "Apartment");
    }
    ~RecordingAutomation() {
        // The windows the object made outlive it, as a browser's do; they belong to this thread.
        while (HWND window = FindWindowA("FenwixRecordingBrowser", nullptr)) {
            DestroyWindow(window);
        }
    }

    std::string callsFile() const { return records_.path() + "\\calls.txt"; }
    std::vector<std::string> calls() const { return readLines(callsFile()); }

private:
    ScopedFolder records_;
    ScopedEnvironment variable_;
    ScopedRegistryKey registration_;
};

std::vector<std::string> placementCalls(int width, int height) {
    const SystemPlacement e = systemPlacement(width, height);
    return {"put_Left " + std::to_string(e.left), "put_Top " + std::to_string(e.top),
            "put_Width " + std::to_string(e.width), "put_Height " + std::to_string(e.height)};
}

const std::vector<std::string> kChromeCalls = {"put_StatusBar 0",  "put_ToolBar 0",
                                               "put_MenuBar 0",    "put_RegisterAsBrowser -1",
                                               "put_AddressBar 0", "put_Resizable 0"};

// What the raising calls do to the window.
const std::vector<std::string> kRaise = {"window minimized", "window restored"};

struct SequenceCase {
    const char* name;
    const char* url;
    int width;
    int height;
    bool plain;
    bool placed;
};

void PrintTo(const SequenceCase& row, std::ostream* out) {
    *out << row.name;
}

class AutomationSequence : public testing::TestWithParam<SequenceCase> {
protected:
    RecordingAutomation automation_;
};

TEST_P(AutomationSequence, ExactCallsInOrder) {
    const SequenceCase& row = GetParam();
    LaunchRecords launches;
    openBrowserWindow(row.url, row.width, row.height, row.plain);

    std::vector<std::string> expected{"created"};
    if (row.placed) {
        const std::vector<std::string> placement = placementCalls(row.width, row.height);
        expected.insert(expected.end(), placement.begin(), placement.end());
    }
    if (row.plain) {
        expected.insert(expected.end(), kChromeCalls.begin(), kChromeCalls.end());
    }
    expected.push_back(std::string("Navigate ") + row.url + " 0 0 0 0");
    expected.push_back("get_HWND");
    expected.insert(expected.end(), kRaise.begin(), kRaise.end());
    expected.push_back("put_Visible -1");
    expected.push_back("released");
    EXPECT_EQ(expected, automation_.calls());
    EXPECT_TRUE(launches.settle().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AutomationSequence,
    testing::Values(SequenceCase{"ad_page", "C:\\Orvak\\ads\\9\\index.html?gamesetid=77&r=4", 560,
                                 345, true, true},
                    SequenceCase{"normal_window_placed", "http://x/", 640, 480, false, true},
                    SequenceCase{"update_page_default_size",
                                 "http://updates.example/page.jsp?s=0&g=0", 0, 0, false, false},
                    SequenceCase{"zero_width_still_plain", "http://x/", 0, 345, true, false},
                    SequenceCase{"zero_height_still_plain", "http://x/", 560, 0, true, false},
                    SequenceCase{"negative_size", "http://x/", -640, -480, true, false},
                    SequenceCase{"ansi_address_and_space", "C:\\Orvak\\caf\xE9 ads\\1\\index.html",
                                 0, 0, false, false}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

TEST(AutomationWindow, WithoutAHandleNothingIsRaised) {
    RecordingAutomation automation;
    ScopedEnvironment noWindow("FENWIX_TEST_BROWSER_NO_WINDOW", "1");
    LaunchRecords launches;
    openBrowserWindow("http://x/", 0, 0, false);
    EXPECT_EQ(
        (std::vector<std::string>{"created", "Navigate http://x/ 0 0 0 0", "get_HWND", "released"}),
        automation.calls());
    // No other road is taken either: the page has been navigated.
    EXPECT_TRUE(launches.settle().empty());
    const HWND window = FindWindowA("FenwixRecordingBrowser", nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST(AutomationWindow, RaisedVisibleAndRestored) {
    RecordingAutomation automation;
    openBrowserWindow("http://x/", 560, 345, true);
    const HWND window = FindWindowA("FenwixRecordingBrowser", nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(window, GetForegroundWindow());
}

}  // namespace
}  // namespace fenwix_test
