// The controls a Frame is built from (Button, TextField, Label, Box, Animation, StatusBar): each
// is a child window of its frame, made hidden at 0, 0 and of size 0 x 0 by its constructor on the
// frame's thread; a frame without a window gives controls without one.
#ifndef FENWIX_UI_CONTROLS_H
#define FENWIX_UI_CONTROLS_H

#include "ui/Component.h"
#include "ui/Styles.h"

#include <string>

namespace ui {

class Frame;

// A push button. Clicking it, or Space while it has the focus, gives its frame
// onCommand(0, id).
class Button final : public Component {
public:
    Button(Frame* frame, int id, std::string text);
    // Makes this the frame's default button (drawn with a heavier frame; Enter presses it) and
    // the previous default a plain button again.
    virtual void setDefault();
};

// A single-line edit field with a sunken border.
class TextField final : public Component {
public:
    // style: extra bits, ES_PASSWORD, ES_READONLY, ES_NUMBER.
    TextField(Frame* frame, int id, int style);
    // Gives the keyboard focus to the field.
    void requestFocus() override;
    // At most n characters can be typed; text set with setText is not cut.
    virtual void setMaxLength(int n);
};

// Static text, wrapped at word boundaries within its width; '&' marks a mnemonic unless
// SS_NOPREFIX.
class Label final : public Component {
public:
    // style: extra bits, SS_CENTER, SS_RIGHT, SS_NOPREFIX.
    Label(Frame* frame, int id, int style, std::string text);
};

// An etched rectangle; 2 pixels high it is a separating line.
class Box final : public Component {
public:
    Box(Frame* frame, int id);
};

// A short looping picture: a clip of a module's resources, opened by the host (the X11 host draws
// clip 150 of "shell32.dll" itself, the Win32 host asks the system's shell32). A clip that cannot
// be opened leaves the control empty.
class Animation final : public Component {
public:
    Animation(Frame* frame, int id, int clip, std::string moduleFileName);
    // From the first picture to the last, repeat times; -1: for ever.
    virtual void play(int repeat);
    virtual void stop();
};

// A sunken text panel along the bottom of the frame that places itself.
class StatusBar final : public Component {
public:
    StatusBar(Frame* frame, int id, std::string text);
    // Does nothing: the bar always spans the bottom of the frame.
    void setBounds(int x, int y, int width, int height) override;
};

}  // namespace ui

#endif
