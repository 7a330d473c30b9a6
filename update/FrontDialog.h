// The window a game shows at start when an update check is due: how often the game looks for
// updates, a check on request with an activity picture while it runs, its result, and the way to
// the update page. Depending on the button and on updateCheckOnly, closing it lets the game go on
// or ends the process.
//
// Threads: the game's thread constructs the dialog, asks for the first panel and waits in
// waitUntilClosed; the frame's thread runs the handlers (and ends the process where a handler
// says so); the update check runs on a worker thread and hands its result to the frame's thread,
// which drops a result that comes after the check was cancelled.
#ifndef FENWIX_UPDATE_FRONT_DIALOG_H
#define FENWIX_UPDATE_FRONT_DIALOG_H

#include "fenwix.h"
#include "ui/Controls.h"
#include "ui/Frame.h"
#include "update/UpdateChecker.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace update {

// Set when the dialog has closed; cleared by every new dialog.
extern std::atomic<bool> dialogClosed;
// Set once the player chose to go on with the game; never cleared.
extern std::atomic<bool> continueGame;

class CheckRelay;

// The service object's game record, asked for afresh each time the dialog needs it (the service
// object's getGameRegistryInfo, which a game may override). The dialog sees the service object
// only through this, so that its layer does not depend on the one that defines the service.
using GameRecordSource = std::function<orvak::fenwix::GameRegistryInfo*()>;

class FrontDialog final : public ui::Frame {
public:
    // The dialog of a service object whose init has set its title (entry 1 then entry 0 of the
    // string table), logo (not taken: the dialog draws its own reference) and updateCheckOnly.
    FrontDialog(GameRecordSource gameRecord, const std::string& title, HBITMAP logo,
                bool updateCheckOnly);
    ~FrontDialog() override;

    // Puts the dialog into its first state: the check interval, the later button (unless
    // updateCheckOnly) and the check button as the default.
    void showUpdatePanel();
    // Returns once the dialog has closed, looking every 300 ms.
    void waitUntilClosed();
    // Shows the result of check number generation, from the update check's worker thread; a
    // result of a check that was cancelled meanwhile is dropped.
    void showResultOf(int generation, orvak::morliq::UpdateInformation* info);

    void onCreate() override;
    bool onCommand(int code, int id) override;
    void onDestroy() override;

private:
    void firstState();
    void startCheck();
    void cancelCheck();
    void showResult(int result, const std::string& latestVersion, const std::string& updateText);
    void closeAndGoOn();

    GameRecordSource gameRecord_;
    HBITMAP logo_;
    bool updateCheckOnly_;
    // The running or finished check and its listener; null before the first check and after a
    // cancel. A cancelled pair is kept for the rest of the process: its worker may still use it.
    UpdateChecker* checker_;
    CheckRelay* relay_;
    // Which check a result belongs to: bumped by every start and cancel, on the frame's thread.
    int checkGeneration_;

    std::unique_ptr<ui::Label> titleLabel_, intervalLabel_, checkingLabel_, resultLabel_,
        noUpdateLabel_, errorLabel_;
    std::unique_ptr<ui::Box> line_;
    std::unique_ptr<ui::Animation> animation_;
    std::unique_ptr<ui::Button> laterButton_, updatePageButton_, checkButton_, cancelButton_,
        continueButton_;
};

}  // namespace update

#endif
