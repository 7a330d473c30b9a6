// A control's text width, measured as the frame dialog lays out its buttons: in the system font
// of the host that shows it, whatever font the control was given.
#include "tests/ui/frame_fixture.h"

#include "ui/Controls.h"
#include "ui/Font.h"

#ifdef _WIN32
#include "ui/win32/Fonts.h"
namespace host = ui::win32;
#else
#include "ui/x11/Fonts.h"
namespace host = ui::x11;
#endif

#include <memory>

namespace fenwix_test {
namespace {

TEST_F(ToolkitTest, TextWidthMeasuresInTheSystemFontLessOnePerCharacter) {
    RecordingFrame frame("Widths", "Width");
    std::unique_ptr<ui::Button> empty, word;
    frame.build = [&](RecordingFrame& self) {
        empty = std::make_unique<ui::Button>(&self, 1, "");
        word = std::make_unique<ui::Button>(&self, 2, "Check for updates");
        // The font set on the control does not count.
        ui::Font big = ui::createFont("Arial", 30, 0);
        word->setFont(big);
        ui::deleteFont(big);
    };
    frame.setVisible(false);
    EXPECT_EQ(empty->textWidth(), 0);
    const int width = word->textWidth();
    EXPECT_EQ(width, host::textSize(*ui::systemFont(), "Check for updates", 0).width - 17);
    EXPECT_GT(width, 60);
    EXPECT_LT(width, 200);
}

}  // namespace
}  // namespace fenwix_test
