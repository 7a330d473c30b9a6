// A frame that records what its window thread tells it, and a fixture with a desktop of its own.
#ifndef FENWIX_TESTS_UI_FRAME_FIXTURE_H
#define FENWIX_TESTS_UI_FRAME_FIXTURE_H

#include <gtest/gtest.h>

#include "tests/support/Desktop.h"
#include "ui/Frame.h"
#ifdef _WIN32
#include "ui/win32/NativeWindow.h"
#else
#include "ui/x11/NativeWindow.h"
#endif

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {

class RecordingFrame : public ui::Frame {
public:
    RecordingFrame(std::string title, std::string prefix, int number = 1)
        : Frame(nullptr, number, std::move(title), std::move(prefix)) {}
    ~RecordingFrame() override { closeWindow(); }

    // Runs in onCreate, on the window thread, to build the controls.
    std::function<void(RecordingFrame&)> build;
    // Runs in onCommand after it was recorded.
    std::function<void(int code, int id)> command;

    void onCreate() override {
        creations++;
        createdOnThread = std::this_thread::get_id();
        if (build) {
            build(*this);
        }
    }
    void onDestroy() override { destructions++; }
    bool onCommand(int code, int id) override {
        {
            std::lock_guard<std::mutex> lock(commandsLock);
            commands.push_back({code, id});
        }
        if (command) {
            command(code, id);
        }
        return true;
    }

    std::vector<std::pair<int, int>> recordedCommands() {
        std::lock_guard<std::mutex> lock(commandsLock);
        return commands;
    }
    // The window as the helpers of tests/support/Desktop.h name it on this system.
    unsigned long xid() const {
#ifdef _WIN32
        return static_cast<unsigned long>(
            reinterpret_cast<std::uintptr_t>(ui::win32::windowHandle(handle())));
#else
        return ui::x11::windowId(handle());
#endif
    }

    std::atomic<int> creations{0};
    std::atomic<int> destructions{0};
    std::thread::id createdOnThread;

private:
    std::mutex commandsLock;
    std::vector<std::pair<int, int>> commands;
};

class ToolkitTest : public ::testing::Test {
protected:
    Desktop desktop;
};

// The client area of the frame on the screen, once it is shown.
inline WindowGeometry shownClientArea(RecordingFrame& frame) {
    WindowGeometry place;
    eventually([&] {
        place = windowGeometry(frame.xid());
        return place.viewable;
    });
    return place;
}

// Places the frame at 100, 100 with a client area of this size, shows it and gives where the
// client area lies once it is shown.
inline WindowGeometry showFrame(RecordingFrame& frame, int clientWidth = 300,
                                int clientHeight = 200) {
    const ui::FrameDecorations decorations = ui::frameDecorations();
    frame.setBounds(100, 100, clientWidth + decorations.addedWidth(),
                    clientHeight + decorations.addedHeight());
    frame.setVisible(true);
    return shownClientArea(frame);
}

}  // namespace fenwix_test

#endif
