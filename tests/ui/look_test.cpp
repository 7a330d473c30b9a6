// What a person sees: screenshots of frames and controls.
#include "tests/ui/frame_fixture.h"

#include "fenwix.h"
#include "ui/Image.h"
#include "ui/Scheme.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fenwix_test {
namespace {

constexpr std::uint32_t kFace = ui::kButtonFace;

// A frame of 400 x 250 client pixels at a known place, built by build.
class LookTest : public ToolkitTest {
protected:
    void open(const std::function<void(RecordingFrame&)>& build) {
        frame = std::make_unique<RecordingFrame>("Look", "Look");
        frame->build = build;
        client = showFrame(*frame, 400, 250);
    }

    // A screenshot once condition holds for one, or the last one taken.
    Screenshot screenWhere(const std::function<bool(const Screenshot&)>& condition) {
        Screenshot shot = Screenshot::take();
        eventually([&] {
            shot = Screenshot::take();
            return condition(shot);
        });
        return shot;
    }

    std::unique_ptr<RecordingFrame> frame;
    WindowGeometry client;
};

TEST_F(LookTest, HiddenControlIsNotDrawnUntilShown) {
    std::unique_ptr<ui::Button> button;
    open([&](RecordingFrame& self) {
        button = std::make_unique<ui::Button>(&self, 1, "Hidden");
        button->setBounds(20, 20, 100, 30);
    });
    auto drawn = [&](const Screenshot& shot) {
        return shot.boundsOfNot(kFace, client.x, client.y, client.width, client.height).width > 0;
    };
    // The frame itself is drawn: its whole client area in the face colour.
    const Screenshot hidden = screenWhere([&](const Screenshot& shot) {
        return shot.count(kFace, client.x, client.y, client.width, client.height) ==
               client.width * client.height;
    });
    EXPECT_FALSE(drawn(hidden));
    button->setVisible(true);
    const Screenshot shown = screenWhere(drawn);
    const Screenshot::Box box =
        shown.boundsOfNot(kFace, client.x, client.y, client.width, client.height);
    EXPECT_EQ(box.x, client.x + 20);
    EXPECT_EQ(box.y, client.y + 20);
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(box.height, 30);
}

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
        const int top = shot.count(0x000000, client.x + x, client.y + 20, 100, 1);
        const int left = shot.count(0x000000, client.x + x, client.y + 20, 1, 30);
        return top == 100 && left == 30;
    };
    first->setDefault();
    Screenshot shot = screenWhere([&](const Screenshot& s) { return framed(s, 20); });
    EXPECT_TRUE(framed(shot, 20));
    EXPECT_FALSE(framed(shot, 140));
    second->setDefault();
    shot = screenWhere([&](const Screenshot& s) { return framed(s, 140) && !framed(s, 20); });
    EXPECT_TRUE(framed(shot, 140));
    EXPECT_FALSE(framed(shot, 20)) << "the old default is a plain button again";
    // A plain button's top-left edge is the white highlight.
    EXPECT_EQ(shot.pixel(client.x + 20, client.y + 20), ui::kHighlight);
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
    auto ink = [&](const Screenshot& shot, int x) {
        return shot.boundsOfNot(kFace, client.x + x, client.y + 20, 120, 100);
    };
    const Screenshot shot = screenWhere(
        [&](const Screenshot& s) { return ink(s, 20).width > 0 && ink(s, 200).width > 0; });
    const Screenshot::Box wrapped = ink(shot, 20);
    const Screenshot::Box oneLine = ink(shot, 200);
    EXPECT_LE(wrapped.x + wrapped.width, client.x + 20 + 120);
    EXPECT_GT(wrapped.width, 80) << "lines are filled up to the width";
    EXPECT_GE(wrapped.height, 3 * oneLine.height) << "several lines";
}

TEST_F(LookTest, EveryControlOnOneFrame) {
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
        animation = std::make_unique<ui::Animation>(&self, 116, 150, "shell32.dll");
        animation->setBounds(250, 90, 80, 50);
        animation->setVisible(true);
        animation->play(-1);
        empty = std::make_unique<ui::Animation>(&self, 117, 151, "shell32.dll");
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
        status->setBounds(0, 0, 10, 10);
        status->setVisible(true);
    });
    ui::deleteFont(bold);
    frame->setText("Every control");
    auto animationArea = [&](const Screenshot& shot) {
        return shot.boundsOfNot(kFace, client.x + 250, client.y + 90, 80, 50);
    };
    const Screenshot first =
        screenWhere([&](const Screenshot& s) { return animationArea(s).width > 0; });
    // The activity picture moves; the other clip stays empty.
    EXPECT_TRUE(eventually([&] {
        const Screenshot later = Screenshot::take();
        for (int y = 90; y < 140; ++y) {
            for (int x = 250; x < 330; ++x) {
                if (later.pixel(client.x + x, client.y + y) !=
                    first.pixel(client.x + x, client.y + y)) {
                    return true;
                }
            }
        }
        return false;
    }));
    EXPECT_EQ(first.count(kFace, client.x + 330, client.y + 90, 60, 50), 60 * 50);
    // The status bar lies along the bottom whatever bounds it was given.
    const Screenshot::Box bar =
        first.boundsOfNot(kFace, client.x, client.y + 210, client.width, 40);
    EXPECT_EQ(bar.y + bar.height, client.y + client.height);
    EXPECT_GE(bar.width, client.width - 4);
    // The etched line: shadow above highlight.
    EXPECT_EQ(first.pixel(client.x + 100, client.y + 80), ui::kShadow);
    EXPECT_EQ(first.pixel(client.x + 100, client.y + 81), ui::kHighlight);
    if (const char* folder = std::getenv("FENWIX_SCREENSHOTS")) {
        first.save(std::string(folder) + "/toolkit-frame.png");
    }
}

TEST_F(LookTest, ImageDrawsABitmapFromPngAtItsPosition) {
    const std::filesystem::path png = std::filesystem::temp_directory_path() /
                                      ("fenwix-image-" + std::to_string(getpid()) + ".png");
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 30, 20);
    cairo_t* cr = cairo_create(source);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(source, png.c_str());
    cairo_surface_destroy(source);
    HBITMAP bitmap = Fenwix_LoadBitmap(png.c_str());
    std::filesystem::remove(png);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Fenwix_LoadBitmap(png.c_str()), nullptr) << "a missing file gives no bitmap";
    open([&](RecordingFrame& self) {
        ui::Image* image = new ui::Image(&self, bitmap);
        image->setPosition(40, 30);
        image->release();
    });
    const Screenshot shot = screenWhere([&](const Screenshot& s) {
        return s.count(0x0000FF, client.x, client.y, client.width, client.height) > 0;
    });
    const Screenshot::Box drawn =
        shot.boundsOfNot(kFace, client.x, client.y, client.width, client.height);
    EXPECT_EQ(drawn.x, client.x + 40);
    EXPECT_EQ(drawn.y, client.y + 30);
    EXPECT_EQ(drawn.width, 30);
    EXPECT_EQ(drawn.height, 20);
}

}  // namespace
}  // namespace fenwix_test
