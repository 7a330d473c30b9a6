#include "ui/win32/Fonts.h"

namespace ui::win32 {

namespace {

HFONT stockFont(StockFont stock) {
    switch (stock) {
        case StockFont::DefaultGui:
            return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        case StockFont::System:
            return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        case StockFont::SystemFixed:
            return static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
        case StockFont::None:
            break;
    }
    return nullptr;
}

// A screen context with font selected, for measuring; the font and context go with it.
class MeasuringContext {
public:
    explicit MeasuringContext(const FontSpec& font) : dc_(GetDC(nullptr)) {
        font_ = realiseFont(font, &created_);
        if (dc_ != nullptr && font_ != nullptr) {
            previous_ = SelectObject(dc_, font_);
        }
    }
    ~MeasuringContext() {
        if (dc_ != nullptr) {
            if (previous_ != nullptr) {
                SelectObject(dc_, previous_);
            }
            ReleaseDC(nullptr, dc_);
        }
        if (created_) {
            DeleteObject(font_);
        }
    }
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;

    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    bool created_ = false;
};

}  // namespace

HFONT realiseFont(const FontSpec& font, bool* created) {
    *created = false;
    if (font.stock != StockFont::None) {
        return stockFont(font.stock);
    }
    // The description lists fallbacks for other systems after the face that was asked for; the
    // system's font mapper finds its own substitutes.
    const std::string face = font.families.substr(0, font.families.find(','));
    HFONT made = CreateFontA(-font.pixelHeight, 0, 0, 0, font.bold ? FW_BOLD : FW_DONTCARE,
                             font.italic, font.underline, font.strikeOut, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    *created = made != nullptr;
    return made;
}

TextMetrics textMetrics(const FontSpec& font) {
    MeasuringContext context(font);
    TEXTMETRICA metrics{};
    if (context.dc() == nullptr || !GetTextMetricsA(context.dc(), &metrics)) {
        return TextMetrics{0, 0, 0};
    }
    return TextMetrics{metrics.tmHeight, metrics.tmExternalLeading, metrics.tmAveCharWidth};
}

Size textSize(const FontSpec& font, const std::string& text, int wrapWidth) {
    MeasuringContext context(font);
    Size size;
    if (context.dc() == nullptr || text.empty()) {
        return size;
    }
    if (wrapWidth > 0) {
        RECT box{0, 0, wrapWidth, 0};
        DrawTextA(context.dc(), text.data(), static_cast<int>(text.size()), &box,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        size.width = box.right - box.left;
        size.height = box.bottom - box.top;
        return size;
    }
    SIZE extent{};
    if (GetTextExtentPoint32A(context.dc(), text.data(), static_cast<int>(text.size()), &extent)) {
        size.width = extent.cx;
        size.height = extent.cy;
    }
    return size;
}

}  // namespace ui::win32
