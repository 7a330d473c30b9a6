/*
 * Sets what a RecordingFrame hears from its window thread against what the desktop helpers see on
 * the screen. The window exists once the frame is constructed, but onCreate waits for the first
 * operation on it, so the cases can assign build after construction and then make a call that
 * triggers it. Text that was set can be read back as soon as the call returns. Moves, clicks and
 * closing take effect on the screen in their own time, so those results are polled with eventually
 * or waitForWindowGone.
 */
#include "tests/ui/frame_fixture.h"

#include "ui/Controls.h"
#include "ui/Frame.h"

#include <memory>

namespace fenwix_test {
namespace {

using std::chrono::seconds;

TEST_F(ToolkitTest, FrameMakesItsClassAndAHiddenEmptyWindowWithItsTitle) {
    RecordingFrame frame("Front", "Game", 119);
    ASSERT_NE(frame.handle(), nullptr);
    // The class is the prefix, ".Frame" and the number: "Game" and 119 give "Game.Frame119".
    EXPECT_EQ(windowClass(frame.xid()), "Game.Frame119");
    EXPECT_FALSE(windowGeometry(frame.xid()).viewable);
    EXPECT_EQ(frame.getText(), "Front");
    // This has to follow getText: the handle, class and geometry lookups above are no operations
    // on the frame and would leave the count at 0.
    EXPECT_EQ(frame.creations, 1) << "getText was the first operation on the window";
}

TEST_F(ToolkitTest, SecondFrameOfTheSameClassGetsNoWindow) {
    RecordingFrame first("First", "Game", 119);
    RecordingFrame second("Second", "game", 119);
    // Differs from the first frame in its number alone, so the number is part of what must be
    // unique.
    RecordingFrame other("Other", "Game", 120);
    EXPECT_NE(first.handle(), nullptr);
    EXPECT_EQ(second.handle(), nullptr) << "class names compare without case";
    EXPECT_NE(other.handle(), nullptr);
    // A frame without a window takes every operation and does nothing.
    second.setBounds(0, 0, 100, 100);
    second.setVisible(true);
    second.center();
    second.toFront();
    EXPECT_EQ(second.getText(), "");
    EXPECT_EQ(second.textWidth(), 0);
    EXPECT_EQ(second.creations, 0);
}

TEST_F(ToolkitTest, CenterAddsTheDecorationsAndPlacesTheClientAreaInside) {
    RecordingFrame frame("Centred", "Place");
    // center() takes this size as that of the client area and adds the decorations to it. Without
    // center(), setBounds means the outer size, as SetBoundsKeepsVisibility checks.
    frame.setBounds(10, 10, 480, 300);
    frame.center();
    EXPECT_FALSE(windowGeometry(frame.xid()).viewable) << "placing does not show";
    frame.setVisible(true);
    const WindowGeometry client = shownClientArea(frame);
    // The outer rectangle is centred on the 1024 x 768 screen and the client area lies inside the
    // borders and below the caption. With 3-pixel borders and a 19-pixel caption (the X11 host's,
    // and Wine's metrics) the outer rectangle is 486 x 325 at 269, 222.
    const ui::FrameDecorations decorations = ui::frameDecorations();
    const int outerWidth = 480 + decorations.addedWidth();
    const int outerHeight = 300 + decorations.addedHeight();
    // With the metrics above, x is 512 - 243 + 3 = 272 and y is 384 - 162 + 3 + 19 = 244; the
    // halves are integer divisions, so 325 / 2 counts as 162.
    EXPECT_EQ(client.x, 512 - outerWidth / 2 + decorations.borderWidth);
    EXPECT_EQ(client.y,
              384 - outerHeight / 2 + decorations.borderHeight + decorations.captionHeight);
    EXPECT_EQ(client.width, 480);
    EXPECT_EQ(client.height, 300);
}

TEST_F(ToolkitTest, SetBoundsKeepsVisibility) {
    RecordingFrame frame("Bounds", "Place");
    frame.setBounds(100, 50, 206, 125);
    EXPECT_FALSE(windowGeometry(frame.xid()).viewable);
    frame.setVisible(true);
    ASSERT_TRUE(shownClientArea(frame).viewable);
    // The size is the outer one: with 3-pixel borders and a 19-pixel caption, 306 x 225 leaves a
    // client area of 300 x 200 at 43, 52. The x before this move was 103, so the old place cannot
    // satisfy the wait below.
    frame.setBounds(40, 30, 306, 225);
    // The X server takes the move from the frame's connection and answers this test's own:
    // nothing orders the two, so the test waits for the move to show.
    const ui::FrameDecorations decorations = ui::frameDecorations();
    WindowGeometry moved;
    EXPECT_TRUE(eventually([&] {
        moved = windowGeometry(frame.xid());
        return moved.x == 40 + decorations.borderWidth;
    }));
    // moved still holds the geometry that ended the wait, so these checks all read one snapshot.
    EXPECT_TRUE(moved.viewable);
    EXPECT_EQ(moved.x, 40 + decorations.borderWidth);
    EXPECT_EQ(moved.y, 30 + decorations.borderHeight + decorations.captionHeight);
    EXPECT_EQ(moved.width, 306 - decorations.addedWidth());
    EXPECT_EQ(moved.height, 225 - decorations.addedHeight());
    frame.setVisible(false);
    EXPECT_TRUE(eventually([&] { return !windowGeometry(frame.xid()).viewable; }));
}

TEST_F(ToolkitTest, OnCreateRunsOnceOnTheWindowThreadWhateverArrives) {
    RecordingFrame frame("Once", "Create");
    EXPECT_EQ(frame.creations, 0) << "nothing has reached the window yet";
    ui::Button* button = nullptr;
    // Setting build this late works only because onCreate has not run; the setBounds in showFrame
    // is the first operation.
    frame.build = [&](RecordingFrame& self) {
        button = new ui::Button(&self, 5, "Press");
        button->setBounds(10, 10, 80, 24);
        button->setVisible(true);
    };
    const WindowGeometry client = showFrame(frame);
    frame.toFront();
    std::vector<std::thread> callers;
    // Four threads send 400 operations while the clicks arrive, so posted work and input compete
    // for the window thread. The text is the title the frame already has.
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            for (int j = 0; j < 50; ++j) {
                frame.repaint();
                frame.setText("Once");
            }
        });
    }
    for (int i = 0; i < 3; ++i) {
        // The middle of the button: 10 + 80 / 2 across and 10 + 24 / 2 down.
        clickAt(client.x + 50, client.y + 22);
    }
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_TRUE(eventually([&] { return frame.recordedCommands().size() == 3; }));
    EXPECT_EQ(frame.creations, 1);
    EXPECT_NE(frame.createdOnThread, std::this_thread::get_id());
    // Deleted by hand while the frame, its parent, still exists; the cases with unique_ptr get the
    // same order by declaring the controls after the frame.
    delete button;
}

TEST_F(ToolkitTest, HandlersMayOperateOnTheirOwnWindows) {
    RecordingFrame frame("Reentrant", "Handler");
    std::unique_ptr<ui::Button> button;
    std::unique_ptr<ui::Label> label;
    frame.build = [&](RecordingFrame& self) {
        button = std::make_unique<ui::Button>(&self, 9, "Go");
        button->setBounds(10, 10, 80, 24);
        button->setVisible(true);
        label = std::make_unique<ui::Label>(&self, 10, 0, "before");
    };
    // Runs inside onCommand on the window thread. If a call made there waited for that thread to
    // become free, the handler would never return.
    frame.command = [&](int, int) {
        label->setText("after " + button->getText());
        button->setEnabled(false);
    };
    const WindowGeometry client = showFrame(frame);
    clickAt(client.x + 50, client.y + 22);
    // The new text shows that the handler ran and that it could read the button's text as well as
    // change the label.
    EXPECT_TRUE(eventually([&] { return label->getText() == "after Go"; }));
    clickAt(client.x + 50, client.y + 22);
    EXPECT_EQ(frame.recordedCommands().size(), 1u) << "a disabled button ignores the click";
}

TEST_F(ToolkitTest, CloseBoxDestroysTheWindowAndTellsTheFrameOnce) {
    RecordingFrame frame("Closing", "Close");
    ASSERT_TRUE(showFrame(frame).viewable);
    requestClose(frame.xid());
    EXPECT_TRUE(eventually([&] { return frame.destructions == 1; }));
    EXPECT_TRUE(waitForWindowGone("Closing", seconds(5)));
    // The window has gone; the frame's operations do nothing now.
    frame.setText("Still there?");
    // An empty text rather than "Still there?" shows that setText was dropped along with the
    // window.
    EXPECT_EQ(frame.getText(), "");
    EXPECT_EQ(frame.destructions, 1);
}

TEST_F(ToolkitTest, DestroyingAnIdleFrameEndsItsThreadAndItsWindow) {
    auto frame = std::make_unique<RecordingFrame>("Short-lived", "Idle");
    ASSERT_TRUE(showFrame(*frame).viewable);
    // The destructor of RecordingFrame calls closeWindow itself, while its overrides and counters
    // still exist for onDestroy. The window is then looked up by its title, as there is no frame
    // left to ask.
    frame.reset();
    EXPECT_TRUE(waitForWindowGone("Short-lived", seconds(5)));
}

TEST_F(ToolkitTest, OperationsFromAnotherThreadWaitForTheWindowThread) {
    RecordingFrame frame("Threads", "Cross");
    std::unique_ptr<ui::Label> label;
    frame.build = [&](RecordingFrame& self) {
        label = std::make_unique<ui::Label>(&self, 3, 0, "");
    };
    // Any operation would do: it makes onCreate run and build the label, and this one keeps the
    // frame hidden. Without it the worker would use a null label.
    frame.setVisible(false);
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            label->setText(std::to_string(i));
        }
    });
    worker.join();
    // Each call had been carried out when it returned.
    EXPECT_EQ(label->getText(), "199");
}

TEST_F(ToolkitTest, TextIsReadThroughA500ByteBuffer) {
    RecordingFrame frame("Long", "Text");
    std::unique_ptr<ui::TextField> field;
    frame.build = [&](RecordingFrame& self) {
        field = std::make_unique<ui::TextField>(&self, 4, 0);
    };
    frame.setVisible(false);
    // Of the 600 characters 499 come back, which leaves one byte of the 500 for the terminating
    // null.
    const std::string text(600, 'x');
    field->setText(text);
    EXPECT_EQ(field->getText(), text.substr(0, 499));
    // An empty field must give an empty text, with nothing left over from the long one.
    field->setText("");
    EXPECT_EQ(field->getText(), "");
}

}  // namespace
}  // namespace fenwix_test
