// What the X11 host draws itself: the default button's frame and bevels, the etched line and the
// activity picture, in its own scheme's colours.
#include "tests/ui/look_fixture.h"

#include "ui/Controls.h"
#include "ui/Scheme.h"

#include <memory>

namespace fenwix_test {
namespace {

TEST_F(LookTest, DefaultButtonWearsABlackFrameThatMovesWithTheDefault) {
    std::unique_ptr<ui::Button> first, second;
    open([&](RecordingFrame& self) {
        first = std::make_unique<ui::Button>(&self, 1, "First");
        first->setBounds(20, 20, 100, 30);
        first->setVisible(true);
        second = std::make_unique<ui::Button>(&self, 2, "Second");
        second->setBounds(140, 20, 100, 30);
        second->setVisible(true);
    });
    // Black all round the button's edge: 2 x 100 + 2 x 28 pixels.
    auto framed = [&](const Screenshot& shot, int x) {
        // Samples the top row of 100 pixels and the left column of 30, with the corner in both. A
        // plain button fails this because its top-left edge is the highlight colour.
        const int top = shot.count(0x000000, client.x + x, client.y + 20, 100, 1);
        const int left = shot.count(0x000000, client.x + x, client.y + 20, 1, 30);
        return top == 100 && left == 30;
    };
    first->setDefault();
    Screenshot shot = screenWhere([&](const Screenshot& s) { return framed(s, 20); });
    EXPECT_TRUE(framed(shot, 20));
    EXPECT_FALSE(framed(shot, 140));
    second->setDefault();
    // Waits for both changes, as a shot taken between the two repaints could show the new frame
    // while the old one is still there.
    shot = screenWhere([&](const Screenshot& s) { return framed(s, 140) && !framed(s, 20); });
    EXPECT_TRUE(framed(shot, 140));
    EXPECT_FALSE(framed(shot, 20)) << "the old default is a plain button again";
    // A plain button's top-left edge is the white highlight.
    EXPECT_EQ(shot.pixel(client.x + 20, client.y + 20), ui::kHighlight);
}

TEST_F(LookTest, EtchedLineIsShadowAboveHighlight) {
    std::unique_ptr<ui::Box> box;
    open([&](RecordingFrame& self) {
        box = std::make_unique<ui::Box>(&self, 1);
        // Two pixels high, one row for each colour: row 80 is the shadow and row 81 the highlight.
        box->setBounds(10, 80, 380, 2);
        box->setVisible(true);
    });
    const Screenshot shot = screenWhere([&](const Screenshot& s) {
        return s.boundsOfNot(face, client.x, client.y, client.width, client.height).width > 0;
    });
    // Any x from 10 to 389 lies on the line; 100 is well away from its ends.
    EXPECT_EQ(shot.pixel(client.x + 100, client.y + 80), ui::kShadow);
    EXPECT_EQ(shot.pixel(client.x + 100, client.y + 81), ui::kHighlight);
}

TEST_F(LookTest, ActivityPictureMoves) {
    std::unique_ptr<ui::Animation> animation;
    open([&](RecordingFrame& self) {
        animation = std::make_unique<ui::Animation>(&self, 1, 150, "shell32.dll");
        animation->setBounds(250, 90, 80, 50);
        animation->setVisible(true);
        animation->play(-1);
    });
    // The reference shot must already show the picture. Taken earlier, it would be empty, and the
    // first appearance of the clip would pass for movement.
    const Screenshot first = screenWhere([&](const Screenshot& s) {
        return s.boundsOfNot(face, client.x + 250, client.y + 90, 80, 50).width > 0;
    });
    EXPECT_TRUE(eventually([&] {
        // A new shot for each attempt: one that happens to match the reference only means that the
        // picture has not moved yet, so the polling goes on.
        const Screenshot later = Screenshot::take();
        for (int y = 90; y < 140; ++y) {
            for (int x = 250; x < 330; ++x) {
                // Compares the 80 x 50 pixels of the control and nothing outside it; a single
                // difference is enough.
                if (later.pixel(client.x + x, client.y + y) !=
                    first.pixel(client.x + x, client.y + y)) {
                    return true;
                }
            }
        }
        return false;
    }));
}

}  // namespace
}  // namespace fenwix_test
