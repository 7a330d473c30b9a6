// The toolkit's fonts as the Win32 host makes them: the system's stock fonts, and CreateFontA with
// the character height of the desktop's arithmetic.
#include "tests/ui/frame_fixture.h"

#include "ui/Font.h"
#include "ui/win32/Fonts.h"


namespace fenwix_test {
namespace {

LOGFONTA describe(HFONT font) {
    LOGFONTA description{};
    GetObjectA(font, sizeof(description), &description);
    return description;
}

TEST(Win32Fonts, CreateFontMakesTheDescribedGdiFont) {
    struct Case {
        int style;
        LONG weight;
        bool italic, underline, strikeOut;
    };
    const Case cases[] = {
        {0, FW_DONTCARE, false, false, false}, {1, FW_BOLD, false, false, false},
        {2, FW_DONTCARE, true, false, false},  {4, FW_DONTCARE, false, true, false},
        {8, FW_DONTCARE, false, false, true},  {15, FW_BOLD, true, true, true},
    };
    for (const Case& c : cases) {
        ui::Font font = ui::createFont("Arial", 12, c.style);
        bool created = false;
        HFONT made = ui::win32::realiseFont(*font, &created);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(created);
        const LOGFONTA description = describe(made);
        // The run's display has 96 pixels per inch: 12 points are a character height of 16.
        EXPECT_EQ(description.lfHeight, -16) << c.style;
        EXPECT_EQ(description.lfWeight, c.weight) << c.style;
        EXPECT_EQ(description.lfItalic != 0, c.italic) << c.style;
        EXPECT_EQ(description.lfUnderline != 0, c.underline) << c.style;
        EXPECT_EQ(description.lfStrikeOut != 0, c.strikeOut) << c.style;
        EXPECT_EQ(description.lfCharSet, ANSI_CHARSET);
        EXPECT_STREQ(description.lfFaceName, "Arial");
        DeleteObject(made);
        ui::deleteFont(font);
    }
}

TEST(Win32Fonts, StockFontsAreTheSystemsOwn) {
    const std::pair<ui::Font, int> cases[] = {
        {ui::defaultGuiFont(), DEFAULT_GUI_FONT},
        {ui::systemFont(), SYSTEM_FONT},
        {ui::systemFixedFont(), SYSTEM_FIXED_FONT},
    };
    for (const auto& [font, stock] : cases) {
        bool created = true;
        EXPECT_EQ(ui::win32::realiseFont(*font, &created), GetStockObject(stock)) << stock;
        EXPECT_FALSE(created) << "a stock object is never freed";
    }
}

}  // namespace
}  // namespace fenwix_test
