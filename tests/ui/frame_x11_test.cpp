// What a frame is on X: the icon as a window property, and no window without a display.
#include "tests/ui/frame_fixture.h"

#include "tests/support/x11/XDesktop.h"
#include "ui/Controls.h"

#include <cstdlib>

namespace fenwix_test {
namespace {

TEST_F(ToolkitTest, WindowCarriesTheLibraryIcon) {
    RecordingFrame frame("Icon", "Icon");
    // The property holds the width, the height and then one ARGB value per pixel, so a 16 x 16
    // icon takes 2 + 256 = 258 values.
    const std::vector<unsigned long> icon = windowCardinals(frame.xid(), "_NET_WM_ICON");
    ASSERT_EQ(icon.size(), 2u + 16 * 16);
    EXPECT_EQ(icon[0], 16u);
    EXPECT_EQ(icon[1], 16u);
    int opaque = 0;
    for (std::size_t i = 2; i < icon.size(); ++i) {
        // The top byte is alpha; only fully opaque pixels count.
        opaque += (icon[i] >> 24) == 0xFF ? 1 : 0;
    }
    EXPECT_GT(opaque, 100) << "a picture, not an empty square";
}

TEST(ToolkitWithoutDisplay, FramesHaveNoWindowAndNothingWaits) {
    const char* previous = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may not outlive unsetenv; previous serves afterwards
    // only to tell whether the variable was set.
    const std::string saved = previous != nullptr ? previous : "";
    unsetenv("DISPLAY");
    {
        // The inner block destroys the button and the frame before DISPLAY is restored, so their
        // teardown runs without a display too.
        RecordingFrame frame("Nowhere", "Headless");
        EXPECT_EQ(frame.handle(), nullptr);
        frame.setBounds(10, 10, 480, 300);
        frame.center();
        frame.setVisible(true);
        ui::Button button(&frame, 1, "No window");
        EXPECT_EQ(button.handle(), nullptr);
        button.setDefault();
        EXPECT_EQ(button.getText(), "");
        EXPECT_EQ(frame.creations, 0);
    }
    if (previous != nullptr) {
        // Later tests in this process need the display again.
        setenv("DISPLAY", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace fenwix_test
