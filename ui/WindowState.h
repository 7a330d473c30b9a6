// What the toolkit keeps for a window, whatever host shows it: kind, id, style, placement,
// visibility, text, font and the state its rules change (focus marks, pressed buttons, the
// default button, an animation's picture). The dialog manager and the edit model act on this
// plain model; a host derives its own window record from it to add the native handle.
//
// Threads: read and written on the frame's thread only, but for owner, which the frame clears
// from its own destructor on another thread. It does not draw or talk to a window system.
#ifndef FENWIX_UI_WINDOW_STATE_H
#define FENWIX_UI_WINDOW_STATE_H

#include "ui/EditModel.h"
#include "ui/Font.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace ui {

class Frame;

enum class WindowKind { Frame, Button, Edit, Static, Etched, Animate, StatusPanel };

struct WindowState {
    WindowState(WindowKind kind, int id, int style)
        : kind(kind), id(id), style(style), content(kind == WindowKind::Edit ? style : 0) {}
    virtual ~WindowState() = default;
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    bool isTabStop() const { return kind == WindowKind::Button || kind == WindowKind::Edit; }
    bool takesInput() const { return visible && enabled && !destroyed; }
    const std::string& text() const { return content.text(); }

    const WindowKind kind;
    const int id;
    const int style;
    // Logical placement: a frame's outer rectangle on the screen, a control's rectangle in the
    // frame's client area.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool enabled = true;
    bool destroyed = false;
    // The window's text; for an edit field also its caret and typing rules.
    EditModel content;
    // Empty: the default GUI font.
    std::optional<FontSpec> font;
    // The frame this window belongs to, for the frame's own window; cleared by the frame's
    // destructor so that no message reaches a frame that is going away.
    std::atomic<Frame*> owner{nullptr};

    bool isDefault = false;  // a button drawn as the default one
    bool pressed = false;    // a button held down by the pointer or Space

    // Animation state: the built-in clip, when loaded.
    bool hasClip = false;
    bool playing = false;
    int picture = 0;
    int repeatsLeft = 0;
    std::chrono::steady_clock::time_point nextPicture;
};

}  // namespace ui

#endif
