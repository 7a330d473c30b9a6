// The toolkit's fonts on X, described and measured through pango.
#include "tests/ui/frame_fixture.h"

#include "ui/Font.h"
#include "ui/x11/Fonts.h"

#include <pango/pangocairo.h>

namespace fenwix_test {
namespace {

TEST_F(ToolkitTest, CreateFontDescribesFaceSizeAndStyle) {
    struct Case {
        int style;
        PangoWeight weight;
        PangoStyle slant;
        bool underline;
        bool strikeOut;
    };
    const Case cases[] = {
        {0, PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL, false, false},
        {1, PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL, false, false},
        {2, PANGO_WEIGHT_NORMAL, PANGO_STYLE_ITALIC, false, false},
        {4, PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL, true, false},
        {8, PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL, false, true},
        {15, PANGO_WEIGHT_BOLD, PANGO_STYLE_ITALIC, true, true},
    };
    for (const Case& c : cases) {
        ui::Font font = ui::createFont("Arial", 12, c.style);
        const ui::x11::FontDescription description = ui::x11::describe(*font);
        // The test server has 96 pixels per inch: 12 points are 16 pixels.
        EXPECT_EQ(pango_font_description_get_size(description.get()), 16 * PANGO_SCALE);
        EXPECT_TRUE(pango_font_description_get_size_is_absolute(description.get()));
        EXPECT_EQ(pango_font_description_get_weight(description.get()), c.weight) << c.style;
        EXPECT_EQ(pango_font_description_get_style(description.get()), c.slant) << c.style;
        EXPECT_EQ(font->underline, c.underline) << c.style;
        EXPECT_EQ(font->strikeOut, c.strikeOut) << c.style;
        ui::deleteFont(font);
    }
}

TEST(CreateFont, MissingFaceFallsBackToAMetricCompatibleOne) {
    ui::Font font = ui::createFont("Arial", 12, 0);
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoFont* loaded = pango_font_map_load_font(fonts, context, ui::x11::describe(*font).get());
    ASSERT_NE(loaded, nullptr);
    PangoFontDescription* resolved = pango_font_describe(loaded);
    const std::string family = pango_font_description_get_family(resolved);
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family;
    pango_font_description_free(resolved);
    g_object_unref(loaded);
    g_object_unref(context);
    ui::deleteFont(font);
}

}  // namespace
}  // namespace fenwix_test
