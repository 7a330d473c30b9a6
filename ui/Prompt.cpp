/*
 * Asks a Yes/No question in a window of its own and blocks the asking thread until there is an
 * answer. Two threads share the prompt: the window thread lays it out in onCreate() and reports
 * the outcome through finish(), while the asking thread sleeps in answer(). They meet in done_ and
 * yes_, which answerLock_ guards.
 */
#include "ui/Prompt.h"

#include "platform/Module.h"
#include "ui/Controls.h"
#include "ui/Frame.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ui {

namespace {

// The desktop's answer identifiers, used as the buttons' ids.
constexpr int kYesId = 6;
constexpr int kNoId = 7;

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
        : Frame(platform::moduleHandle(), number, caption, "Prompt"), text_(text) {
        setEscapeCommand(kNoId);
    }
    // finish() uses answerLock_ and answered_ on the window thread, so that thread has to end
    // before they are destroyed.
    ~YesNoPrompt() override { closeWindow(); }

    // Waits until the player has answered or the window has gone.
    bool answer() {
        std::unique_lock<std::mutex> lock(answerLock_);
        // Testing done_ keeps an answer that came before the wait began, and sends a spurious
        // wake-up back to sleep.
        answered_.wait(lock, [this] { return done_; });
        return yes_;
    }

    void onCreate() override {
        int textWidth, textHeight;
        wrappedTextSize(defaultGuiFont(), text_, kTextWrapWidth, &textWidth, &textHeight);
        // A text of 100 x 15 pixels gives a content width of 144, less than the 156 of the
        // buttons, so the client area is 180 wide; its height is 12 + 32 + 24 + 23 + 12 = 103,
        // which puts the buttons at 12, 68.
        const int contentWidth = kSignSize + kMargin + textWidth;
        const int buttonsWidth = 2 * kButtonWidth + kButtonGap;
        const int clientWidth = std::max(contentWidth, buttonsWidth) + 2 * kMargin;
        const int contentHeight = std::max(kSignSize, textHeight);
        const int clientHeight = kMargin + contentHeight + 2 * kMargin + kButtonHeight + kMargin;

        label_ = std::make_unique<Label>(this, 0xFFFF, SS_NOPREFIX, text_);
        label_->setBounds(kMargin + kSignSize + kMargin,
                          kMargin + std::max(0, (kSignSize - textHeight) / 2), textWidth + 1,
                          textHeight);
        label_->setVisible(true);
        const int buttonsLeft = (clientWidth - buttonsWidth) / 2;
        const int buttonsTop = clientHeight - kMargin - kButtonHeight;
        yesButton_ = std::make_unique<Button>(this, kYesId, "&Yes");
        yesButton_->setBounds(buttonsLeft, buttonsTop, kButtonWidth, kButtonHeight);
        yesButton_->setVisible(true);
        noButton_ = std::make_unique<Button>(this, kNoId, "&No");
        noButton_->setBounds(buttonsLeft + kButtonWidth + kButtonGap, buttonsTop, kButtonWidth,
                             kButtonHeight);
        noButton_->setVisible(true);
        yesButton_->setDefault();
        setFocus(*yesButton_);

        // These are client measures; center() then adds the decorations, so it has to come second.
        setBounds(0, 0, clientWidth, clientHeight);
        center();
    }

    void onPaint(Canvas& canvas, const PaintInfo&, const Rect&) override {
        // The error sign: a red disc with a white cross.
        const double centre = kMargin + kSignSize / 2.0;
        canvas.circle(centre, centre, kSignSize / 2.0 - 1);
        canvas.setColour(0.85, 0.1, 0.1);
        canvas.fill(true);
        canvas.setColour(0.5, 0.05, 0.05);
        canvas.setLineWidth(1);
        canvas.stroke();
        canvas.setColour(1, 1, 1);
        canvas.setLineWidth(4);
        const double arm = 7;
        canvas.moveTo(centre - arm, centre - arm);
        canvas.lineTo(centre + arm, centre + arm);
        canvas.moveTo(centre + arm, centre - arm);
        canvas.lineTo(centre - arm, centre + arm);
        canvas.stroke();
    }

    bool onCommand(int, int id) override {
        if (id != kYesId && id != kNoId) {
            return false;
        }
        // Hidden before finish(), because the asking thread may start tearing the prompt down as
        // soon as it is woken.
        setVisible(false);
        finish(id == kYesId);
        return true;
    }

    // A window that goes without an answer counts as No.
    void onDestroy() override { finish(false); }

private:
    void finish(bool answerYes) {
        std::lock_guard<std::mutex> lock(answerLock_);
        // The first answer stands: after a Yes, the finish(false) of a later onDestroy() changes
        // nothing.
        if (!done_) {
            done_ = true;
            yes_ = answerYes;
            answered_.notify_all();
        }
    }

    std::string text_;
    std::unique_ptr<Label> label_;
    std::unique_ptr<Button> yesButton_;
    std::unique_ptr<Button> noButton_;
    std::mutex answerLock_;
    std::condition_variable answered_;
    bool done_ = false;
    bool yes_ = false;
};

}  // namespace

bool askYesNo(const std::string& caption, const std::string& text) {
    // Every prompt gets a window class of its own: frames never share one.
    static std::atomic<int> prompts{0};
    YesNoPrompt prompt(++prompts, caption, text);
    // Without a window nobody would call finish(), and answer() would wait for ever.
    if (prompt.handle() == nullptr) {
        return false;
    }
    prompt.setVisible(true);
    prompt.toFront();
    return prompt.answer();
}

}  // namespace ui
