#include "tests/support/DeclinedPrompts.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace fenwix_test {

namespace {

// A visible dialog of this process (a message box's class) is told its No button was pressed.
BOOL CALLBACK answerNo(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16];
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        GetClassNameA(window, name, sizeof(name)) > 0 && std::string(name) == "#32770") {
        PostMessageA(window, WM_COMMAND, IDNO, 0);
    }
    return TRUE;
}

}  // namespace

// The watcher, which looks at this process's windows every 20 ms until the end.
struct DeclinedPrompts::Decline {
    Decline()
        : watcher([this] {
              while (!stop.load()) {
                  EnumWindows(&answerNo, 0);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~Decline() {
        stop.store(true);
        watcher.join();
    }

    std::atomic<bool> stop{false};
    std::thread watcher;
};

DeclinedPrompts::DeclinedPrompts() : decline_(std::make_unique<Decline>()) {}

DeclinedPrompts::~DeclinedPrompts() = default;

}  // namespace fenwix_test
