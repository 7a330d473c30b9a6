#include "ui/Prompt.h"

#include "platform/Module.h"
#include "ui/Component.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ui {

namespace {

// The desktop's answer identifiers, used as the buttons' ids.
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message-window measures: margins, the error sign, the buttons.
constexpr int kMargin = 12;
constexpr int kSignSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kTextWrapWidth = 420;

class YesNoPrompt : public Frame {
public:
    YesNoPrompt(int number, const std::string& caption, const std::string& text)
        : Frame(platform::moduleHandle(), number, caption, "Prompt"), text(text) {
        setEscapeCommand(IDNO);
    }
    ~YesNoPrompt() override { closeWindow(); }

    // Waits until the player has answered or the window has gone.
    bool answer() {
        std::unique_lock<std::mutex> lock(answerLock);
        answered.wait(lock, [this] { return done; });
        return yes;
    }

    void onCreate() override {
        int textWidth, textHeight;
        wrappedTextSize(defaultGuiFont(), text, kTextWrapWidth, &textWidth, &textHeight);
        const int contentWidth = kSignSize + kMargin + textWidth;
        const int buttonsWidth = 2 * kButtonWidth + kButtonGap;
        const int clientWidth = std::max(contentWidth, buttonsWidth) + 2 * kMargin;
        const int contentHeight = std::max(kSignSize, textHeight);
        const int clientHeight = kMargin + contentHeight + 2 * kMargin + kButtonHeight + kMargin;

        label = std::make_unique<Label>(this, 0xFFFF, SS_NOPREFIX, text);
        label->setBounds(kMargin + kSignSize + kMargin,
                         kMargin + std::max(0, (kSignSize - textHeight) / 2), textWidth + 1,
                         textHeight);
        label->setVisible(true);
        const int buttonsLeft = (clientWidth - buttonsWidth) / 2;
        const int buttonsTop = clientHeight - kMargin - kButtonHeight;
        yesButton = std::make_unique<Button>(this, IDYES, "&Yes");
        yesButton->setBounds(buttonsLeft, buttonsTop, kButtonWidth, kButtonHeight);
        yesButton->setVisible(true);
        noButton = std::make_unique<Button>(this, IDNO, "&No");
        noButton->setBounds(buttonsLeft + kButtonWidth + kButtonGap, buttonsTop, kButtonWidth,
                            kButtonHeight);
        noButton->setVisible(true);
        yesButton->setDefault();
        setFocus(*yesButton);

        setBounds(0, 0, clientWidth, clientHeight);
        center();
    }

    void onPaint(DeviceContext dc, const PaintInfo&, const Rect&) override {
        // The error sign: a red disc with a white cross.
        const double centre = kMargin + kSignSize / 2.0;
        cairo_arc(dc, centre, centre, kSignSize / 2.0 - 1, 0, 2 * M_PI);
        cairo_set_source_rgb(dc, 0.85, 0.1, 0.1);
        cairo_fill_preserve(dc);
        cairo_set_source_rgb(dc, 0.5, 0.05, 0.05);
        cairo_set_line_width(dc, 1);
        cairo_stroke(dc);
        cairo_set_source_rgb(dc, 1, 1, 1);
        cairo_set_line_width(dc, 4);
        const double arm = 7;
        cairo_move_to(dc, centre - arm, centre - arm);
        cairo_line_to(dc, centre + arm, centre + arm);
        cairo_move_to(dc, centre + arm, centre - arm);
        cairo_line_to(dc, centre - arm, centre + arm);
        cairo_stroke(dc);
    }

    bool onCommand(int, int id) override {
        if (id != IDYES && id != IDNO) {
            return false;
        }
        setVisible(false);
        finish(id == IDYES);
        return true;
    }

    void onDestroy() override { finish(false); }

private:
    void finish(bool answerYes) {
        std::lock_guard<std::mutex> lock(answerLock);
        if (!done) {
            done = true;
            yes = answerYes;
            answered.notify_all();
        }
    }

    std::string text;
    std::unique_ptr<Label> label;
    std::unique_ptr<Button> yesButton;
    std::unique_ptr<Button> noButton;
    std::mutex answerLock;
    std::condition_variable answered;
    bool done = false;
    bool yes = false;
};

}  // namespace

bool askYesNo(const std::string& caption, const std::string& text) {
    // Every prompt gets a window class of its own: frames never share one.
    static std::atomic<int> prompts{0};
    YesNoPrompt prompt(++prompts, caption, text);
    if (prompt.handle() == nullptr) {
        return false;
    }
    prompt.setVisible(true);
    prompt.toFront();
    return prompt.answer();
}

}  // namespace ui
