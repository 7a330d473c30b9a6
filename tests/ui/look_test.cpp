// What a person sees of what the toolkit decides, on either host: where controls are drawn and
// when, how a label wraps, where an image and the status bar go, what an animation shows.
#include "tests/ui/look_fixture.h"

#include "tests/support/SolidPng.h"
#include "ui/Bitmap.h"
#include "ui/Controls.h"
#include "ui/Image.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace fenwix_test {
namespace {

TEST_F(LookTest, HiddenControlIsNotDrawnUntilShown) {
    std::unique_ptr<ui::Button> button;
    open([&](RecordingFrame& self) {
        button = std::make_unique<ui::Button>(&self, 1, "Hidden");
        button->setBounds(20, 20, 100, 30);
    });
    // True once any pixel of the client area differs from the face colour.
    auto drawn = [&](const Screenshot& shot) {
        return shot.boundsOfNot(face, client.x, client.y, client.width, client.height).width > 0;
    };
    // The frame itself is drawn: its whole client area in the face colour.
    const Screenshot hidden = screenWhere([&](const Screenshot& shot) {
        // Waiting for all 400 x 250 pixels to have the face colour makes the absence of the button
        // mean something: a shot taken before the frame was painted would prove nothing about it.
        return shot.count(face, client.x, client.y, client.width, client.height) ==
               client.width * client.height;
    });
    EXPECT_FALSE(drawn(hidden));
    button->setVisible(true);
    const Screenshot shown = screenWhere(drawn);
    const Screenshot::Box box =
        shown.boundsOfNot(face, client.x, client.y, client.width, client.height);
    // The box of differing pixels equals the bounds given in build, so the button paints right up
    // to its edges and nothing else is drawn on the frame.
    EXPECT_EQ(box.x, client.x + 20);
    EXPECT_EQ(box.y, client.y + 20);
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(box.height, 30);
}

TEST_F(LookTest, LabelWrapsWordsWithinItsWidth) {
    std::unique_ptr<ui::Label> label, single;
    open([&](RecordingFrame& self) {
        label = std::make_unique<ui::Label>(
            &self, 1, 0, "Several words that cannot stand on one line of this narrow label");
        label->setBounds(20, 20, 120, 100);
        label->setVisible(true);
        single = std::make_unique<ui::Label>(&self, 2, 0, "One line");
        single->setBounds(200, 20, 120, 100);
        single->setVisible(true);
    });
    // Both labels have an area of 120 x 100 at the same height, so only the left offset varies: 20
    // for the long text, 200 for the short one.
    auto ink = [&](const Screenshot& shot, int x) {
        return shot.boundsOfNot(face, client.x + x, client.y + 20, 120, 100);
    };
    const Screenshot shot = screenWhere(
        [&](const Screenshot& s) { return ink(s, 20).width > 0 && ink(s, 200).width > 0; });
    const Screenshot::Box wrapped = ink(shot, 20);
    const Screenshot::Box oneLine = ink(shot, 200);
    EXPECT_LE(wrapped.x + wrapped.width, client.x + 20 + 120);
    EXPECT_GT(wrapped.width, 80) << "lines are filled up to the width";
    // The short label's ink serves as the measure of one line, which keeps the check independent
    // of the font the host picks.
    EXPECT_GE(wrapped.height, 3 * oneLine.height) << "several lines";
}

TEST_F(LookTest, EveryControlOnOneFrame) {
    // The shell's activity clip, and a number none of the shell's clips has.
    constexpr int kClip = 150;
    constexpr int kMissingClip = 999;
    // The check for an empty control further down relies on this number having no clip on the
    // host; if it had one, the test would have to stop here.
    ASSERT_FALSE(shellHasClip(kMissingClip));
    std::unique_ptr<ui::Label> label;
    std::unique_ptr<ui::Box> box;
    std::unique_ptr<ui::TextField> field;
    std::unique_ptr<ui::Animation> animation, empty;
    std::unique_ptr<ui::Button> later, check, disabled;
    std::unique_ptr<ui::StatusBar> status;
    ui::Font bold = ui::createFont("Arial", 12, ui::kFontBold);
    open([&](RecordingFrame& self) {
        label = std::make_unique<ui::Label>(&self, 110, 0,
                                            "Every control of the toolkit: a label that wraps "
                                            "its words, an etched line, an edit field, the "
                                            "activity picture, buttons and a status bar.");
        label->setFont(bold);
        label->setBounds(10, 10, 380, 60);
        label->setVisible(true);
        box = std::make_unique<ui::Box>(&self, 112);
        box->setBounds(10, 80, 380, 2);
        box->setVisible(true);
        field = std::make_unique<ui::TextField>(&self, 113, 0);
        field->setText("Edit field");
        field->setBounds(10, 100, 180, 22);
        field->setVisible(true);
        animation = std::make_unique<ui::Animation>(&self, 116, kClip, "shell32.dll");
        animation->setBounds(250, 90, 80, 50);
        animation->setVisible(true);
        animation->play(-1);
        empty = std::make_unique<ui::Animation>(&self, 117, kMissingClip, "shell32.dll");
        empty->setBounds(330, 90, 60, 50);
        empty->setVisible(true);
        empty->play(-1);
        later = std::make_unique<ui::Button>(&self, 114, "&Later");
        later->setBounds(10, 180, 90, 26);
        later->setVisible(true);
        disabled = std::make_unique<ui::Button>(&self, 118, "Disabled");
        disabled->setBounds(155, 180, 90, 26);
        disabled->setVisible(true);
        disabled->setEnabled(false);
        check = std::make_unique<ui::Button>(&self, 115, "Check now");
        check->setBounds(300, 180, 90, 26);
        check->setVisible(true);
        check->setDefault();
        status = std::make_unique<ui::StatusBar>(&self, 120, "Status bar");
        // Deliberately not where the bar belongs: the checks at the end expect it at the full
        // width and on the bottom edge instead.
        status->setBounds(0, 0, 10, 10);
        status->setVisible(true);
    });
    ui::deleteFont(bold);
    frame->setText("Every control");
    // Looks only at the area of the first animation, x from 250 to 329, so neither the
    // neighbouring control nor the buttons can pass for the clip.
    auto clipShown = [&](const Screenshot& shot) {
        return shot.boundsOfNot(face, client.x + 250, client.y + 90, 80, 50).width > 0;
    };
    // Everything is up once the edit field's white, the status bar's text and the clip (or its
    // absence) are there.
    const Screenshot shot = screenWhere([&](const Screenshot& s) {
        // White may come from the highlights of other controls too, so the count is confined to
        // the field's own rectangle. The next condition looks at the lowest 20 of the 250 rows,
        // where the status bar has to be.
        return s.count(0xFFFFFF, client.x + 10, client.y + 100, 180, 22) > 0 &&
               s.boundsOfNot(face, client.x, client.y + 230, 100, 20).width > 0 &&
               clipShown(s) == shellHasClip(kClip);
    });
    // Checked again because screenWhere also returns its last shot when the condition never held.
    EXPECT_EQ(clipShown(shot), shellHasClip(kClip))
        << "the clip is shown where the shell has it, and nothing where it has none";
    // All 3000 pixels must have the face colour. The area starts at 330, just where the first
    // animation ends (250 + 80), so the pictures of that one do not count here.
    EXPECT_EQ(shot.count(face, client.x + 330, client.y + 90, 60, 50), 60 * 50)
        << "a missing clip leaves the control empty";
    // The status bar lies along the bottom whatever bounds it was given, drawn across the frame.
    const std::vector<ChildWindow> children = viewableChildren(frame->xid());
    const auto bar = std::find_if(children.begin(), children.end(), [](const ChildWindow& child) {
        return child.name == "Status bar";
    });
    // An assertion that ends the test, since bar is dereferenced from here on.
    ASSERT_NE(bar, children.end());
    EXPECT_EQ(bar->x, 0);
    EXPECT_EQ(bar->width, client.width);
    EXPECT_EQ(bar->y + bar->height, client.height);
    // More than the 10 pixels it was given, so the height is the bar's own as well.
    EXPECT_GT(bar->height, 10);
    const Screenshot::Box ink =
        shot.boundsOfNot(face, client.x, client.y + bar->y, client.width, bar->height);
    // Ink has to span the frame's width but for 4 pixels, here at least 396 of 400; the text alone
    // would not reach that far.
    EXPECT_GE(ink.width, client.width - 4);
    keepScreenshot(shot, "toolkit-frame");
}

TEST_F(LookTest, ImageDrawsABitmapFromPngAtItsPosition) {
    const std::filesystem::path png =
        std::filesystem::temp_directory_path() /
        ("fenwix-image-" + std::to_string(std::random_device{}()) + ".png");
    // Pure blue as 0xRRGGBB: if red and blue were swapped on the way to the screen, the counts
    // below would find nothing.
    writeSolidPng(png.string(), 30, 20, 0x0000FF);
    HBITMAP bitmap = ui::loadBitmap(png.string().c_str());
    // Removed before anything is drawn, so the bitmap must hold the pixels itself. The same path
    // then serves as the missing file.
    std::filesystem::remove(png);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(ui::loadBitmap(png.string().c_str()), nullptr) << "a missing file gives no bitmap";
    open([&](RecordingFrame& self) {
        ui::Image* image = new ui::Image(&self, bitmap);
        image->setPosition(40, 30);
        // Gives up the test's hold on the image while the frame is still being built; the picture
        // has to appear all the same, and image must not be used after this.
        image->release();
    });
    const Screenshot shot = screenWhere([&](const Screenshot& s) {
        return s.count(0x0000FF, client.x, client.y, client.width, client.height) > 0;
    });
    const Screenshot::Box drawn =
        shot.boundsOfNot(face, client.x, client.y, client.width, client.height);
    EXPECT_EQ(drawn.x, client.x + 40);
    EXPECT_EQ(drawn.y, client.y + 30);
    EXPECT_EQ(drawn.width, 30);
    EXPECT_EQ(drawn.height, 20);
    // As many blue pixels as the 30 x 20 box holds, so the picture is solid and neither scaled nor
    // blended at its edges.
    EXPECT_EQ(shot.count(0x0000FF, client.x, client.y, client.width, client.height), 30 * 20);
}

}  // namespace
}  // namespace fenwix_test
