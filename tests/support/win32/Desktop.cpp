// The desktop of tests/support/Desktop.h on Windows: the test run provides the display
// (Wine's X11 driver on the run's Xvfb, see tools/windows/run-tests.sh), windows are the system's,
// found by their captions, and input goes through SendInput to whatever window has the focus, as a
// player's does.
#include "tests/support/Desktop.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace fenwix_test {

namespace {

// Lets the receiving thread take one input before the next, as a player's keys come.
constexpr auto kInputPause = std::chrono::milliseconds(30);

HWND hwndOf(unsigned long window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

unsigned long idOf(HWND hwnd) {
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hwnd));
}

void sendInputs(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    std::this_thread::sleep_for(kInputPause);
}

INPUT keyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// The virtual key of an X keysym name: the names the tests use, and single letters and digits.
WORD virtualKey(const std::string& keysym) {
    static const std::pair<const char*, WORD> named[] = {
        {"Return", VK_RETURN},  {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},   {"space", VK_SPACE},
        {"BackSpace", VK_BACK}, {"Delete", VK_DELETE}, {"Home", VK_HOME}, {"End", VK_END},
        {"Left", VK_LEFT},      {"Right", VK_RIGHT},
    };
    for (const auto& [name, key] : named) {
        if (keysym == name) {
            return key;
        }
    }
    if (keysym.size() == 1 && std::isalnum(static_cast<unsigned char>(keysym[0]))) {
        return static_cast<WORD>(std::toupper(static_cast<unsigned char>(keysym[0])));
    }
    throw std::invalid_argument("no key for " + keysym);
}

HWND visibleTopLevel(const std::string& title) {
    HWND found = FindWindowA(nullptr, title.c_str());
    return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

// A window counts as up once it is also the foreground window, which the keys go to: a player
// sees it come up and then types, whereas a test is quick enough to type before the system has
// made it active.
HWND pollForWindow(const std::string& title, std::chrono::milliseconds timeout, bool present) {
    HWND found = nullptr;
    const bool came = eventually(
        [&] {
            found = visibleTopLevel(title);
            return present ? found != nullptr && GetForegroundWindow() == found : found == nullptr;
        },
        timeout);
    return present && !came ? nullptr : found;
}

std::string textOf(HWND hwnd) {
    char text[512];
    const int length = GetWindowTextA(hwnd, text, sizeof(text));
    return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace

// The test run's display is there before the test starts and after it ends.
struct Desktop::Screen {};

Desktop::Desktop(int, int) {}

Desktop::~Desktop() = default;

// The press and the release carry the place themselves, as a mouse's do. Moving the cursor first
// and then pressing where it is would race the system: under Wine, pointer events that the X
// server queued before the move (the pointer entering a window just mapped under it, where an
// earlier test left it) are taken after it and put the cursor back, and the press lands there.
void clickAt(int x, int y) {
    // Normalised coordinates, 0 to 65535 across the primary screen, aimed at the pixel's centre
    // so that either way of scaling them back gives this pixel.
    const int width = std::max(GetSystemMetrics(SM_CXSCREEN), 1);
    const int height = std::max(GetSystemMetrics(SM_CYSCREEN), 1);
    INPUT down{};
    down.type = INPUT_MOUSE;
    down.mi.dx = static_cast<LONG>((2LL * x + 1) * 65536 / (2LL * width));
    down.mi.dy = static_cast<LONG>((2LL * y + 1) * 65536 / (2LL * height));
    down.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
    INPUT up = down;
    up.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
    sendInputs({down, up});
}

void pressKey(const std::string& keysym) {
    const bool shift = keysym.rfind("shift+", 0) == 0;
    const WORD key = virtualKey(shift ? keysym.substr(6) : keysym);
    std::vector<INPUT> inputs;
    if (shift) {
        inputs.push_back(keyInput(VK_SHIFT, false));
    }
    inputs.push_back(keyInput(key, false));
    inputs.push_back(keyInput(key, true));
    if (shift) {
        inputs.push_back(keyInput(VK_SHIFT, true));
    }
    sendInputs(inputs);
}

void typeText(const std::string& text) {
    for (const char c : text) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wScan = static_cast<unsigned char>(c);
        down.ki.dwFlags = KEYEVENTF_UNICODE;
        INPUT up = down;
        up.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        sendInputs({down, up});
    }
}

unsigned long waitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
    return idOf(pollForWindow(title, timeout, true));
}

bool waitForWindowGone(const std::string& title, std::chrono::milliseconds timeout) {
    return pollForWindow(title, timeout, false) == nullptr;
}

WindowGeometry windowGeometry(unsigned long window) {
    const HWND hwnd = hwndOf(window);
    WindowGeometry geometry;
    RECT client;
    POINT origin{0, 0};
    if (!IsWindow(hwnd) || !GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin)) {
        return geometry;
    }
    geometry.x = origin.x;
    geometry.y = origin.y;
    geometry.width = client.right;
    geometry.height = client.bottom;
    geometry.viewable = IsWindowVisible(hwnd) && !IsIconic(hwnd);
    return geometry;
}

std::vector<ChildWindow> viewableChildren(unsigned long window) {
    const HWND parent = hwndOf(window);
    std::vector<ChildWindow> found;
    if (!IsWindow(parent)) {
        return found;
    }
    // The direct children, top to bottom; listed bottom to top as the X form does.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place;
        if (IsWindowVisible(child) && GetWindowRect(child, &place)) {
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
            found.push_back({textOf(child), place.left, place.top, place.right - place.left,
                             place.bottom - place.top});
        }
    }
    std::reverse(found.begin(), found.end());
    return found;
}

std::string windowClass(unsigned long window) {
    char name[256];
    const int length = GetClassNameA(hwndOf(window), name, sizeof(name));
    return std::string(name, static_cast<std::size_t>(std::max(length, 0)));
}

void requestClose(unsigned long window) {
    const HWND hwnd = hwndOf(window);
    // A close box the system shows disabled cannot be clicked.
    const UINT state = GetMenuState(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
    if (IsWindow(hwnd) && (state == static_cast<UINT>(-1) || (state & MF_GRAYED) == 0)) {
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

}  // namespace fenwix_test
