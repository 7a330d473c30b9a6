/*
 * Draws the toolkit's controls with cairo and sets their text with Pango. paintControl picks the
 * painter by the window's kind; the painters fill the background, add bevels and then show text
 * through layoutFor and showLayout, in coordinates that start at the control's top left corner.
 * editOffsetAt goes the opposite way, from a pixel to a place in the text, and is right only as
 * long as it uses the same shown text, layout and margins as paintEdit.
 */
#include "ui/ControlPainter.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <string>

namespace ui {

namespace {

// Inner margin of an edit field's text, inside its 2-pixel sunken border.
constexpr int kEditMargin = 2;
// Made up of the two nested one-pixel bevels in paintEdit, so it has to change together with them.
// Text starts at x = 2 + 2 = 4.
constexpr int kEditBorder = 2;

void setColour(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

void fill(cairo_t* cr, std::uint32_t rgb, double x, double y, double width, double height) {
    setColour(cr, rgb);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

// A one-pixel frame: top and left in one colour, bottom and right in another.
void bevel(cairo_t* cr, int x, int y, int width, int height, std::uint32_t topLeft,
           std::uint32_t bottomRight) {
    // Nested bevels shrink by 2 pixels a step, so a very small control can get here with nothing
    // left to draw.
    if (width <= 0 || height <= 0) {
        return;
    }
    fill(cr, topLeft, x, y, width, 1);
    fill(cr, topLeft, x, y, 1, height);
    fill(cr, bottomRight, x, y + height - 1, width, 1);
    fill(cr, bottomRight, x + width - 1, y, 1, height);
}

// The result may point into window, so it must not be kept longer than the window or across a
// change of its font.
Font fontOf(NativeWindow& window) {
    return window.font.description != nullptr ? &window.font : defaultGuiFont();
}

// The caller owns the layout and releases it with g_object_unref. The attributes carry no range of
// their own and so cover the whole text.
PangoLayout* layoutFor(cairo_t* cr, NativeWindow& window, const std::string& utf8) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    const Font font = fontOf(window);
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    PangoAttrList* attributes = pango_attr_list_new();
    if (font->underline) {
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if (font->strikeOut) {
        pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

void underlineMnemonic(PangoLayout* layout, const Caption& caption) {
    if (caption.mnemonicOffset < 0) {
        return;
    }
    // Works on a copy that keeps the font's own underline and strikeout, since setting a new list
    // on the layout replaces the old one.
    PangoAttrList* attributes = pango_attr_list_copy(pango_layout_get_attributes(layout));
    if (attributes == nullptr) {
        attributes = pango_attr_list_new();
    }
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    underline->start_index = static_cast<guint>(caption.mnemonicOffset);
    // Pango counts in bytes, so the end is found by stepping over one UTF-8 character: a mnemonic
    // at offset 2 ends at 3 for an ASCII letter, at 4 for a two-byte one.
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

void paintButton(NativeWindow& button, cairo_t* cr, bool focused) {
    int x = 0, y = 0, width = button.width, height = button.height;
    fill(cr, kButtonFace, 0, 0, width, height);
    if (button.isDefault) {
        // The default button carries an extra black frame.
        bevel(cr, x, y, width, height, kWindowText, kWindowText);
        // The bevel moves inside the black frame: an 80 x 24 button leaves 78 x 22 starting at 1,
        // 1. The caption is still centred on the full size.
        ++x, ++y, width -= 2, height -= 2;
    }
    if (button.pressed) {
        bevel(cr, x, y, width, height, kShadow, kShadow);
    } else {
        bevel(cr, x, y, width, height, kHighlight, kDarkShadow);
        bevel(cr, x + 1, y + 1, width - 2, height - 2, kButtonFace, kShadow);
    }
    const Caption caption = parseCaption(button.text, true);
    PangoLayout* layout = layoutFor(cr, button, caption.utf8);
    underlineMnemonic(layout, caption);
    int textWidth, textHeight;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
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
        // The half pixels put the line on pixel centres; on whole coordinates cairo would smear it
        // over two rows. For a width of 75 and an inset of 3.5 it runs from 3.5 to 71.5, leaving 3
        // free pixels on both sides.
        cairo_rectangle(cr, inset, inset, button.width - 2 * inset, button.height - 2 * inset);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

std::string editDisplayText(const NativeWindow& edit) {
    if ((edit.style & ES_PASSWORD) != 0) {
        // One star for each byte, not for each character, which lets displayOffset return a
        // password field's offsets unchanged.
        return std::string(edit.text.size(), '*');
    }
    return toUtf8(edit.text);
}

std::size_t displayOffset(const NativeWindow& edit, std::size_t offset) {
    return (edit.style & ES_PASSWORD) != 0 ? offset : utf8Offset(edit.text, offset);
}

void paintEdit(NativeWindow& edit, cairo_t* cr, bool focused) {
    const bool plain = edit.enabled && (edit.style & ES_READONLY) == 0;
    fill(cr, plain ? kWindowBackground : kButtonFace, 0, 0, edit.width, edit.height);
    bevel(cr, 0, 0, edit.width, edit.height, kShadow, kHighlight);
    bevel(cr, 1, 1, edit.width - 2, edit.height - 2, kDarkShadow, kButtonFace);
    const std::string shown = editDisplayText(edit);
    PangoLayout* layout = layoutFor(cr, edit, shown);
    const int left = kEditBorder + kEditMargin;
    cairo_save(cr);
    // Keeps long text and the caret off the border; the restore below lifts the clip again.
    cairo_rectangle(cr, kEditBorder, kEditBorder, edit.width - 2 * kEditBorder,
                    edit.height - 2 * kEditBorder);
    cairo_clip(cr);
    showLayout(cr, layout, left, kEditBorder + 1, edit.enabled);
    if (focused && edit.enabled) {
        PangoRectangle caret;
        // The caret is a byte offset into the field's text, while Pango wants one into the shown
        // string. The position comes back in Pango units relative to the layout, so the drawing
        // adds the same left and top offsets as the text.
        pango_layout_get_cursor_pos(layout, static_cast<int>(displayOffset(edit, edit.caret)),
                                    &caret, nullptr);
        fill(cr, kWindowText, left + PANGO_PIXELS(caret.x), kEditBorder + 1 + PANGO_PIXELS(caret.y),
             1, PANGO_PIXELS(caret.height));
    }
    cairo_restore(cr);
    g_object_unref(layout);
}

void paintStatic(NativeWindow& label, cairo_t* cr) {
    fill(cr, kButtonFace, 0, 0, label.width, label.height);
    const Caption caption = parseCaption(label.text, (label.style & SS_NOPREFIX) == 0);
    PangoLayout* layout = layoutFor(cr, label, caption.utf8);
    underlineMnemonic(layout, caption);
    pango_layout_set_width(layout, label.width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Alignment works within the layout width set above. Centre is tested first and wins when both
    // style bits are set.
    pango_layout_set_alignment(layout, (label.style & SS_CENTER) != 0  ? PANGO_ALIGN_CENTER
                                       : (label.style & SS_RIGHT) != 0 ? PANGO_ALIGN_RIGHT
                                                                       : PANGO_ALIGN_LEFT);
    cairo_rectangle(cr, 0, 0, label.width, label.height);
    cairo_clip(cr);
    showLayout(cr, layout, 0, 0, label.enabled);
    g_object_unref(layout);
}

void paintStatus(NativeWindow& bar, cairo_t* cr) {
    fill(cr, kButtonFace, 0, 0, bar.width, bar.height);
    bevel(cr, 0, 2, bar.width - 2, bar.height - 2, kShadow, kHighlight);
    PangoLayout* layout = layoutFor(cr, bar, toUtf8(bar.text));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // Leaves 4 pixels at either side. Pango reads a width of -1 as no limit, so a bar narrower
    // than 8 pixels is held at 0.
    pango_layout_set_width(layout, std::max(bar.width - 8, 0) * PANGO_SCALE);
    int textWidth, textHeight;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    // Centred in the part below the 2-pixel gap: height 24 and text 16 give 2 + (22 - 16) / 2 = 5.
    showLayout(cr, layout, 4, 2 + (bar.height - 2 - textHeight) / 2, true);
    g_object_unref(layout);
}

}  // namespace

void paintControl(NativeWindow& window, cairo_t* cr, bool focused) {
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
            bevel(cr, 0, 0, window.width - 1, window.height - 1, kShadow, kShadow);
            // The light frame lies one pixel down and right of the dark one and is drawn over it,
            // which makes the groove. At a width of 100 the dark one covers 0 to 98, the light one
            // 1 to 99.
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

void paintActivityPicture(cairo_t* cr, int width, int height, int picture) {
    // A sheet of paper with a magnifying glass circling over it: 48 x 40 pixels, centred.
    const double left = std::floor((width - 48) / 2.0);
    // Rounded down to whole pixels so that the edges stay sharp: a height of 75 gives 17, not
    // 17.5. An area smaller than the picture gives a negative offset.
    const double top = std::floor((height - 40) / 2.0);
    cairo_save(cr);
    cairo_translate(cr, left, top);
    fill(cr, kWindowBackground, 8, 4, 26, 32);
    bevel(cr, 8, 4, 26, 32, kShadow, kDarkShadow);
    for (int line = 0; line < 6; ++line) {
        fill(cr, 0x7F9DB9, 12, 9 + line * 4, line % 2 == 0 ? 18 : 14, 1);
    }
    // One full turn takes kActivityPictures pictures. Picture 0 puts the lens at 34, 20; a quarter
    // turn later it is at 24, 28, so it moves clockwise, as y grows downwards.
    const double angle = 2 * M_PI * picture / kActivityPictures;
    const double cx = 24 + 10 * std::cos(angle);
    const double cy = 20 + 8 * std::sin(angle);
    cairo_set_line_width(cr, 3);
    setColour(cr, 0x5A3C1E);
    cairo_move_to(cr, cx + 5, cy + 5);
    cairo_line_to(cr, cx + 12, cy + 12);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 7, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.75, 0.88, 1.0, 0.6);
    // Keeps the circle as the path, so the stroke below can draw the rim around it.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    setColour(cr, 0x404040);
    cairo_stroke(cr);
    cairo_restore(cr);
}

std::size_t editOffsetAt(NativeWindow& edit, int x) {
    // Nothing is drawn on this surface; it is there because a Pango layout needs a cairo context
    // to measure with.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    const std::string shown = editDisplayText(edit);
    PangoLayout* layout = layoutFor(cr, edit, shown);
    int index = 0, trailing = 0;
    // Undoes paintEdit's left offset. For a click on the right half of a character, index is its
    // start and trailing is above 0, so the loop below moves past it: the right half of the third
    // star gives index 2, trailing 1 and offset 3.
    pango_layout_xy_to_index(layout, (x - kEditBorder - kEditMargin) * PANGO_SCALE, 0, &index,
                             &trailing);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    std::size_t shownOffset = static_cast<std::size_t>(index);
    while (trailing-- > 0 && shownOffset < shown.size()) {
        shownOffset =
            static_cast<std::size_t>(g_utf8_next_char(shown.c_str() + shownOffset) - shown.c_str());
    }
    // Back from the drawn text to a byte of the field's own text.
    std::size_t offset = 0;
    // Walks the field's text a character at a time until its shown offset reaches the clicked one,
    // so the result does not fall inside a character. A click behind the text ends at text.size().
    while (offset < edit.text.size() && displayOffset(edit, offset) < shownOffset) {
        offset = nextCharacter(edit.text, offset);
    }
    return offset;
}

// A text height of 16 gives a bar of 24, enough for the gap and bevel that paintStatus draws
// around the text.
int statusBarHeight(NativeWindow& bar) {
    return textMetrics(fontOf(bar)).height + 8;
}

}  // namespace ui
