/*
 * Paints each kind of control from its WindowState, and maps a click in an edit field back to a
 * text offset. paintControl picks the painter by kind; the painters fill the background first,
 * then add bevels and text. All text goes through layoutFor, which editOffsetAt also uses, so that
 * clicks are measured in the same font as the drawn text. Coordinates start at the control's own
 * top left corner.
 */
#include "ui/x11/ControlPainter.h"

#include "ui/Styles.h"
#include "ui/Text.h"
#include "ui/x11/ActivityPicture.h"
#include "ui/x11/Drawing.h"
#include "ui/x11/Fonts.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

namespace ui::x11 {

namespace {

// Inner margin of an edit field's text, inside its 2-pixel sunken border.
constexpr int kEditMargin = 2;
constexpr int kEditBorder = 2;

const FontSpec& fontOf(const WindowState& window) {
    return window.font ? *window.font : *defaultGuiFont();
}

// Returns a new layout that the caller must release with g_object_unref. The font description
// covers family, size, weight and slant; underline and strike-out are added as attributes over the
// whole text.
PangoLayout* layoutFor(cairo_t* cr, const WindowState& window, const std::string& utf8) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    const FontSpec& font = fontOf(window);
    pango_layout_set_font_description(layout, describe(font).get());
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    PangoAttrList* attributes = pango_attr_list_new();
    if (font.underline) {
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if (font.strikeOut) {
        pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    }
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list, so this one is given up.
    pango_attr_list_unref(attributes);
    return layout;
}

// The offset counts bytes of the UTF-8 caption, and a negative one means no mnemonic. The range
// ends at the next character: a one-byte letter at offset 3 gives 3 to 4, a two-byte letter 3 to
// 5.
void underlineMnemonic(PangoLayout* layout, const Caption& caption) {
    if (caption.mnemonicOffset < 0) {
        return;
    }
    // Working from a copy keeps the font's own underline and strike-out, which a fresh list would
    // drop when it is set on the layout.
    PangoAttrList* attributes = pango_attr_list_copy(pango_layout_get_attributes(layout));
    if (attributes == nullptr) {
        attributes = pango_attr_list_new();
    }
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    underline->start_index = static_cast<guint>(caption.mnemonicOffset);
    underline->end_index = static_cast<guint>(
        g_utf8_next_char(caption.utf8.c_str() + caption.mnemonicOffset) - caption.utf8.c_str());
    pango_attr_list_insert(attributes, underline);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
}

// Text of a disabled control is drawn etched: a white copy one pixel down and right, grey on top.
void showLayout(cairo_t* cr, PangoLayout* layout, double x, double y, bool enabled) {
    if (!enabled) {
        setColour(cr, kHighlight);
        cairo_move_to(cr, x + 1, y + 1);
        pango_cairo_show_layout(cr, layout);
    }
    setColour(cr, enabled ? kWindowText : kGrayText);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

void paintButton(const WindowState& button, cairo_t* cr, bool focused) {
    int x = 0, y = 0, width = button.width, height = button.height;
    fill(cr, kButtonFace, 0, 0, width, height);
    if (button.isDefault) {
        // The default button carries an extra black frame.
        bevel(cr, x, y, width, height, kWindowText, kWindowText);
        // The bevels move inside the black frame: a 75 x 23 button leaves 73 x 21 at (1, 1).
        ++x, ++y, width -= 2, height -= 2;
    }
    if (button.pressed) {
        bevel(cr, x, y, width, height, kShadow, kShadow);
    } else {
        // The raised look takes two nested rings, the outer one first and the inner one a pixel
        // further in. A pressed button has a single flat ring instead.
        bevel(cr, x, y, width, height, kHighlight, kDarkShadow);
        bevel(cr, x + 1, y + 1, width - 2, height - 2, kButtonFace, kShadow);
    }
    const Caption caption = parseCaption(button.text(), true);
    PangoLayout* layout = layoutFor(cr, button, caption.utf8);
    underlineMnemonic(layout, caption);
    int textWidth, textHeight;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    // Text is centred in the full button, not in the area left by the default frame, so it stays
    // put when the button becomes the default. Only pressing moves it, one pixel down and right.
    const int shift = button.pressed ? 1 : 0;
    showLayout(cr, layout, (button.width - textWidth) / 2 + shift,
               (button.height - textHeight) / 2 + shift, button.enabled);
    g_object_unref(layout);
    if (focused && button.enabled) {
        // The focus mark: a dotted rectangle inside the bevel.
        const double inset = button.isDefault ? 4.5 : 3.5;
        const double dash = 1;
        cairo_set_dash(cr, &dash, 1, 0);
        cairo_set_line_width(cr, 1);
        setColour(cr, kWindowText);
        // The half pixel in the inset centres the one-pixel line on a pixel row: at 3.5 it covers
        // 3 to 4 and stays sharp.
        cairo_rectangle(cr, inset, inset, button.width - 2 * inset, button.height - 2 * inset);
        cairo_stroke(cr);
        // Dashes stay set on the context, so they are switched off for whatever is stroked next.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void paintEdit(const WindowState& edit, cairo_t* cr, bool focused) {
    // Disabled and read-only fields both get the button-face background, but only disabled ones
    // get etched text.
    const bool plain = edit.enabled && (edit.style & ES_READONLY) == 0;
    fill(cr, plain ? kWindowBackground : kButtonFace, 0, 0, edit.width, edit.height);
    bevel(cr, 0, 0, edit.width, edit.height, kShadow, kHighlight);
    bevel(cr, 1, 1, edit.width - 2, edit.height - 2, kDarkShadow, kButtonFace);
    // The drawn text can differ from the field's own text, so offsets have to go through
    // displayOffset before they are used with this layout.
    const std::string shown = edit.content.displayText();
    PangoLayout* layout = layoutFor(cr, edit, shown);
    const int left = kEditBorder + kEditMargin;
    // Long text and the caret must not run over the border. The clip lasts until the restore
    // below.
    cairo_save(cr);
    cairo_rectangle(cr, kEditBorder, kEditBorder, edit.width - 2 * kEditBorder,
                    edit.height - 2 * kEditBorder);
    cairo_clip(cr);
    showLayout(cr, layout, left, kEditBorder + 1, edit.enabled);
    if (focused && edit.enabled) {
        PangoRectangle caret;
        pango_layout_get_cursor_pos(
            layout, static_cast<int>(edit.content.displayOffset(edit.content.caret())), &caret,
            nullptr);
        // Pango reports the caret in its own units relative to the layout, so it is converted to
        // pixels and moved by the same origin as the text.
        fill(cr, kWindowText, left + PANGO_PIXELS(caret.x), kEditBorder + 1 + PANGO_PIXELS(caret.y),
             1, PANGO_PIXELS(caret.height));
    }
    cairo_restore(cr);
    g_object_unref(layout);
}

void paintStatic(const WindowState& label, cairo_t* cr) {
    fill(cr, kButtonFace, 0, 0, label.width, label.height);
    const Caption caption = parseCaption(label.text(), (label.style & SS_NOPREFIX) == 0);
    PangoLayout* layout = layoutFor(cr, label, caption.utf8);
    underlineMnemonic(layout, caption);
    // Wrapping and alignment both depend on this width; without it the layout would be only as
    // wide as its text.
    pango_layout_set_width(layout, label.width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, (label.style & SS_CENTER) != 0  ? PANGO_ALIGN_CENTER
                                       : (label.style & SS_RIGHT) != 0 ? PANGO_ALIGN_RIGHT
                                                                       : PANGO_ALIGN_LEFT);
    cairo_rectangle(cr, 0, 0, label.width, label.height);
    cairo_clip(cr);
    showLayout(cr, layout, 0, 0, label.enabled);
    g_object_unref(layout);
}

void paintStatus(const WindowState& bar, cairo_t* cr) {
    fill(cr, kButtonFace, 0, 0, bar.width, bar.height);
    bevel(cr, 0, 2, bar.width - 2, bar.height - 2, kShadow, kHighlight);
    PangoLayout* layout = layoutFor(cr, bar, toUtf8(bar.text()));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // Leaves 4 pixels on either side. The floor of 0 matters for bars narrower than 8 pixels,
    // since a negative width turns ellipsizing off.
    pango_layout_set_width(layout, std::max(bar.width - 8, 0) * PANGO_SCALE);
    int textWidth, textHeight;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    // Centred in the sunken area, which starts 2 pixels down: a bar 21 high with text 13 high puts
    // the text at y = 5.
    showLayout(cr, layout, 4, 2 + (bar.height - 2 - textHeight) / 2, true);
    g_object_unref(layout);
}

}  // namespace

void paintControl(const WindowState& window, cairo_t* cr, bool focused) {
    switch (window.kind) {
        case WindowKind::Button:
            paintButton(window, cr, focused);
            break;
        case WindowKind::Edit:
            paintEdit(window, cr, focused);
            break;
        case WindowKind::Static:
            paintStatic(window, cr);
            break;
        case WindowKind::Etched:
            fill(cr, kButtonFace, 0, 0, window.width, window.height);
            // Two frames one pixel apart make the groove. At 100 pixels wide the dark one spans 0
            // to 98 and the light one 1 to 99; the light one is drawn last and wins where they
            // cross.
            bevel(cr, 0, 0, window.width - 1, window.height - 1, kShadow, kShadow);
            bevel(cr, 1, 1, window.width - 1, window.height - 1, kHighlight, kHighlight);
            break;
        case WindowKind::Animate:
            fill(cr, kButtonFace, 0, 0, window.width, window.height);
            if (window.hasClip) {
                paintActivityPicture(cr, window.width, window.height, window.picture);
            }
            break;
        case WindowKind::StatusPanel:
            paintStatus(window, cr);
            break;
        case WindowKind::Frame:
            break;
    }
}

std::size_t editOffsetAt(const WindowState& edit, int x) {
    // Nothing is drawn here; the tiny surface only provides a context to build the layout with.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    const std::string shown = edit.content.displayText();
    PangoLayout* layout = layoutFor(cr, edit, shown);
    int index = 0, trailing = 0;
    // The border and margin, 4 pixels together, are taken off because the layout starts there: a
    // click at x = 10 is looked up at 6.
    pango_layout_xy_to_index(layout, (x - kEditBorder - kEditMargin) * PANGO_SCALE, 0, &index,
                             &trailing);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    std::size_t shownOffset = static_cast<std::size_t>(index);
    // A click on the far half of a character reports that character's start plus a trailing count,
    // so stepping over it puts the caret behind it.
    while (trailing-- > 0 && shownOffset < shown.size()) {
        shownOffset =
            static_cast<std::size_t>(g_utf8_next_char(shown.c_str() + shownOffset) - shown.c_str());
    }
    // Back from the drawn text to a byte of the field's own text.
    std::size_t offset = 0;
    // Stops at the first character whose drawn position reaches the click, or at the end of the
    // text.
    while (offset < edit.text().size() && edit.content.displayOffset(offset) < shownOffset) {
        offset = nextCharacter(edit.text(), offset);
    }
    return offset;
}

// Follows the font's line height: 13 pixels give a bar of 21.
int statusBarHeight(const WindowState& bar) {
    return textMetrics(fontOf(bar)).height + 8;
}

}  // namespace ui::x11
