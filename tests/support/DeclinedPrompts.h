// Every Yes/No prompt the library shows while one of these lives is answered No, so that tests of
// what a declined report does run without a player. On Linux there is no display meanwhile (the
// prompt then answers No at once); Windows always has a desktop, so a watcher answers each message
// box of this process with No as soon as it is up.
#ifndef FENWIX_TESTS_SUPPORT_DECLINED_PROMPTS_H
#define FENWIX_TESTS_SUPPORT_DECLINED_PROMPTS_H

#include "tests/support/Environment.h"

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#else
#include <cstdlib>
#include <optional>
#endif

namespace fenwix_test {

#ifdef _WIN32

class DeclinedPrompts {
public:
    DeclinedPrompts()
        : watcher_([this] {
              while (!stop_.load()) {
                  EnumWindows(&answerNo, 0);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~DeclinedPrompts() {
        stop_.store(true);
        watcher_.join();
    }
    DeclinedPrompts(const DeclinedPrompts&) = delete;
    DeclinedPrompts& operator=(const DeclinedPrompts&) = delete;

private:
    // A visible dialog of this process (a message box's class) is told its No button was pressed.
    static BOOL CALLBACK answerNo(HWND window, LPARAM) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char name[16];
        if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
            GetClassNameA(window, name, sizeof(name)) > 0 && std::string(name) == "#32770") {
            PostMessageA(window, WM_COMMAND, IDNO, 0);
        }
        return TRUE;
    }

    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

#else

class DeclinedPrompts {
public:
    DeclinedPrompts() {
        if (const char* display = std::getenv("DISPLAY")) {
            previous_ = display;
        }
        unsetEnvironment("DISPLAY");
    }
    ~DeclinedPrompts() {
        if (previous_) {
            setEnvironment("DISPLAY", *previous_);
        }
    }
    DeclinedPrompts(const DeclinedPrompts&) = delete;
    DeclinedPrompts& operator=(const DeclinedPrompts&) = delete;

private:
    std::optional<std::string> previous_;
};

#endif

}  // namespace fenwix_test

#endif
