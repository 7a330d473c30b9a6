#include "update/FrontDialog.h"

#include "ads/AdDisplay.h"
#include "ads/BrowserWindow.h"
#include "platform/Module.h"
#include "settings/ProcessState.h"
#include "settings/Settings.h"
#include "ui/Bitmap.h"
#include "ui/Image.h"
#include "update/UpdatePage.h"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace update {

using ui::Animation;
using ui::Box;
using ui::Button;
using ui::Font;
using ui::Image;
using ui::Label;
using ui::Rect;
using ui::TextMetrics;

std::atomic<bool> dialogClosed{false};
std::atomic<bool> continueGame{false};

namespace {

constexpr int kDialogNumber = 119;
constexpr const char* kClassWord = "Frame";

// Control ids.
constexpr int kTitleLabel = 110;
constexpr int kLine = 112;
constexpr int kIntervalLabel = 113;
constexpr int kLaterButton = 114;
constexpr int kCheckButton = 115;
constexpr int kAnimation = 116;
constexpr int kCheckingLabel = 117;
constexpr int kCancelButton = 118;
constexpr int kResultLabel = 126;
constexpr int kNoUpdateLabel = 127;
constexpr int kUpdatePageButton = 128;
constexpr int kContinueButton = 129;
constexpr int kErrorLabel = 130;

constexpr int kClosedPollMs = 300;

const char* gameText(int index) {
    return settings::process.gameStrings[index];
}

// A text of the string table expanded with the printf rules, of whatever length it comes to.
std::string formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

}  // namespace

// Stands between a check's worker and the dialog, so that the dialog can go while a worker it
// has given up on still runs: the worker checks a copy of the game's record and reaches the
// dialog only while the relay is attached, and detaching waits for a delivery under way.
class CheckRelay final : public UpdateListener {
public:
    CheckRelay(FrontDialog* dialog, int generation, const orvak::fenwix::GameRegistryInfo& record)
        : dialog_(dialog), generation_(generation), record_(record) {}

    orvak::fenwix::GameRegistryInfo* updateRecord() override { return &record_; }

    void onUpdateResult(orvak::morliq::UpdateInformation* info) override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (dialog_ == nullptr) {
                return;
            }
            ++deliveries_;
        }
        dialog_->showResultOf(generation_, info);
        std::lock_guard<std::mutex> guard(lock_);
        --deliveries_;
        delivered_.notify_all();
    }

    // Not on the dialog's own thread: a delivery under way waits for that thread.
    void detach() {
        std::unique_lock<std::mutex> guard(lock_);
        dialog_ = nullptr;
        delivered_.wait(guard, [this] { return deliveries_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable delivered_;
    FrontDialog* dialog_;
    const int generation_;
    int deliveries_ = 0;
    orvak::fenwix::GameRegistryInfo record_;
};

namespace {

struct RetiredCheck {
    UpdateChecker* checker;
    CheckRelay* relay;
};

// Checks given up on while their workers may still run: kept for the life of the process.
std::vector<RetiredCheck>& retiredChecks() {
    static auto* retired = new std::vector<RetiredCheck>;
    return *retired;
}
std::mutex retiredLock;

}  // namespace

FrontDialog::FrontDialog(GameRecordSource gameRecord, const std::string& title, HBITMAP logo,
                         bool updateCheckOnly)
    : Frame(platform::moduleHandle(), kDialogNumber, title, kClassWord),
      gameRecord_(std::move(gameRecord)),
      logo_(logo),
      updateCheckOnly_(updateCheckOnly),
      checker_(nullptr),
      relay_(nullptr),
      checkGeneration_(0) {
    dialogClosed = false;
}

FrontDialog::~FrontDialog() {
    // Deliveries wait for the frame's thread, so detaching comes before the thread ends.
    if (relay_ != nullptr) {
        relay_->detach();
    }
    std::vector<RetiredCheck> retired;
    {
        std::lock_guard<std::mutex> guard(retiredLock);
        retired = retiredChecks();
    }
    // Without the lock: a detach may wait for a delivery.
    for (const RetiredCheck& check : retired) {
        check.relay->detach();
    }
    closeWindow();
    if (checker_ != nullptr) {
        // Not cancelled: its worker has delivered and is at its very end, if it ran at all.
        checker_->stop(true);
        delete checker_;
        delete relay_;
    }
}

void FrontDialog::onCreate() {
    setBounds(10, 10, 480, 300);
    center();
    const Rect client = clientRect();

    // Buttons: as high as 7/4 of the fixed system font's line, as wide as their text plus 15 but
    // at least ten average characters, on one line 30 pixels above the bottom.
    const TextMetrics fixed = textMetrics(ui::systemFixedFont());
    const int buttonHeight = (fixed.height + fixed.externalLeading) * 7 / 4;
    const int minimumWidth = 10 * fixed.averageCharWidth;
    const int buttonTop = client.bottom - (30 + buttonHeight);
    auto makeButton = [&](int id, int text, bool left) {
        auto button = std::make_unique<Button>(this, id, gameText(text));
        const int width = std::max(button->textWidth() + 15, minimumWidth);
        button->setBounds(left ? 10 : client.right - 10 - width, buttonTop, width, buttonHeight);
        return button;
    };
    laterButton_ = makeButton(kLaterButton, 12, true);
    updatePageButton_ = makeButton(kUpdatePageButton, 13, true);
    checkButton_ = makeButton(kCheckButton, 15, false);
    cancelButton_ = makeButton(kCancelButton, 16, false);
    continueButton_ = makeButton(kContinueButton, 17, false);

    Image* logoImage = new Image(this, ui::shareBitmap(logo_));
    logoImage->setPosition(10, 10);
    logoImage->release();

    titleLabel_ = std::make_unique<Label>(this, kTitleLabel, 0, gameText(0));
    Font titleFont = ui::createFont("Arial", std::atoi(gameText(33)), ui::kFontBold);
    titleLabel_->setFont(titleFont);
    ui::deleteFont(titleFont);
    titleLabel_->setBounds(135, 10, 335, std::atoi(gameText(34)));
    titleLabel_->setVisible(true);
    line_ = std::make_unique<Box>(this, kLine);
    line_->setBounds(10, 105, 460, 2);
    line_->setVisible(true);

    auto makeMiddleLabel = [&](int id, const std::string& text) {
        auto label = std::make_unique<Label>(this, id, 0, text);
        label->setBounds(10, 110, 450, 130);
        return label;
    };
    const int checkDays = gameRecord_()->getCheckDays();
    intervalLabel_ = makeMiddleLabel(
        kIntervalLabel, updateCheckOnly_ ? gameText(23) : formatted(gameText(22), checkDays));
    checkingLabel_ = makeMiddleLabel(kCheckingLabel, gameText(24));
    resultLabel_ = makeMiddleLabel(kResultLabel, "");
    noUpdateLabel_ = makeMiddleLabel(kNoUpdateLabel, gameText(updateCheckOnly_ ? 26 : 25));
    errorLabel_ = makeMiddleLabel(kErrorLabel, gameText(updateCheckOnly_ ? 28 : 27));
    animation_ = std::make_unique<Animation>(this, kAnimation, 150, "shell32.dll");
    animation_->setBounds(200, 170, 80, 50);
}

void FrontDialog::showUpdatePanel() {
    // The first operation on the window runs onCreate before it, on the frame's thread: the
    // controls always exist here, and the first state is set once, after the build.
    onWindowThread([this] { firstState(); });
}

void FrontDialog::firstState() {
    intervalLabel_->setVisible(true);
    if (!updateCheckOnly_) {
        laterButton_->setVisible(true);
    }
    checkButton_->setVisible(true);
    checkButton_->requestFocus();
    checkButton_->setDefault();
}

void FrontDialog::waitUntilClosed() {
    while (!dialogClosed) {
        core::Thread::sleep(kClosedPollMs);
    }
}

bool FrontDialog::onCommand(int, int id) {
    switch (id) {
        case kCheckButton:
            startCheck();
            break;
        case kLaterButton:
        case kContinueButton:
            closeAndGoOn();
            break;
        case kUpdatePageButton:
            openCatalogueUpdatePage(gameRecord_()->getGameID());
            std::exit(0);
        case kCancelButton:
            if (updateCheckOnly_) {
                std::exit(0);
            }
            cancelCheck();
            break;
        default:
            break;
    }
    return true;
}

void FrontDialog::startCheck() {
    intervalLabel_->setVisible(false);
    laterButton_->setVisible(false);
    checkButton_->setVisible(false);
    checkingLabel_->setVisible(true);
    animation_->setVisible(true);
    animation_->play(-1);
    cancelButton_->setVisible(true);
    cancelButton_->setDefault();
    repaint();
    checker_ = new UpdateChecker;
    relay_ = new CheckRelay(this, ++checkGeneration_, *gameRecord_());
    checker_->start(relay_);
}

void FrontDialog::cancelCheck() {
    // The worker is not waited for: the exchange has no time-out. Its result, should it still
    // come, belongs to an older generation and is dropped.
    ++checkGeneration_;
    checker_->stop(false);
    {
        std::lock_guard<std::mutex> guard(retiredLock);
        retiredChecks().push_back({checker_, relay_});
    }
    checker_ = nullptr;
    relay_ = nullptr;
    checkingLabel_->setVisible(false);
    animation_->stop();
    animation_->setVisible(false);
    cancelButton_->setVisible(false);
    firstState();
}

void FrontDialog::closeAndGoOn() {
    setVisible(false);
    dialogClosed = true;
    if (updateCheckOnly_) {
        std::exit(0);
    }
    continueGame = true;
    destroyWindow();
}

void FrontDialog::onDestroy() {
    setVisible(false);
    dialogClosed = true;
    if (!continueGame) {
        std::exit(0);
    }
}

void FrontDialog::showResultOf(int generation, orvak::morliq::UpdateInformation* info) {
    const int result = info->getUpdateResult();
    const std::string latestVersion = info->getLatestVersion();
    const std::string updateText = info->getUpdateText();
    onWindowThread([&] {
        if (generation == checkGeneration_) {
            showResult(result, latestVersion, updateText);
        }
    });
}

void FrontDialog::showResult(int result, const std::string& latestVersion,
                             const std::string& updateText) {
    checkingLabel_->setVisible(false);
    animation_->stop();
    animation_->setVisible(false);
    cancelButton_->setVisible(false);
    if (result == 1) {
        resultLabel_->setText(formatted(gameText(2), latestVersion.c_str()) + updateText +
                              gameText(updateCheckOnly_ ? 4 : 3));
        resultLabel_->setVisible(true);
        (updateCheckOnly_ ? cancelButton_ : continueButton_)->setVisible(true);
        updatePageButton_->setVisible(true);
        updatePageButton_->setDefault();
        return;
    }
    (result == 0 ? noUpdateLabel_ : errorLabel_)->setVisible(true);
    if (updateCheckOnly_) {
        continueButton_->setText(gameText(10));
    }
    continueButton_->setVisible(true);
    continueButton_->setDefault();
}

}  // namespace update
