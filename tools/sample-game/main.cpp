// Target Practice: a small game that shows how a game uses fenwix.
//
// 1. At start, Fenwix::init with the game's id, its string table and its logo. When the game's
//    update check is due, init shows the front dialog and returns once the player goes on.
// 2. High scores live in the machine store through TopList.
// 3. After each round the game offers an ad with Fenwix::showAd; fenwix decides whether one shows.
// 4. The E key sends an error report with Fenwix::debug, as a game would from its error handler.
//
// Options: --rounds N (end after N rounds; 0, the default: play until the window is closed),
// --round-seconds S (20), --logo PATH (the PNG shown in the front dialog), --player NAME.
#include <fenwix.h>

#include "GameWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The game's id in the machine store (SOFTWARE\Orvak\games\7001) and its high-score list.
constexpr int kGameId = 7001;
constexpr int kScoreList = 1;
constexpr int kScoreEntries = 10;

// The texts fenwix shows for this game, by the fixed indices of the string table.
const char* const kTexts[35] = {
    /* 0 */ "Target Practice",
    /* 1 */ "Welcome to ",
    /* 2 */ "Version %s of Target Practice is available.\n\n",
    /* 3 */ "\n\nOpen the update page to get it, or continue with this version.",
    /* 4 */ "\n\nOpen the update page to get it.",
    "",
    "",
    "",
    "",
    "",
    /* 10 */ "Close",
    "",
    /* 12 */ "Later",
    /* 13 */ "Update page",
    "",
    /* 15 */ "Check for updates",
    /* 16 */ "Cancel",
    /* 17 */ "Continue",
    "",
    "",
    "",
    "",
    /* 22 */
    "Target Practice looks for a newer version every %d days. Look now? This needs an "
    "Internet connection.",
    /* 23 */ "Look for a newer version of Target Practice. This needs an Internet connection.",
    /* 24 */ "Looking for a newer version...",
    /* 25 */ "You have the latest version of Target Practice.",
    /* 26 */ "You have the latest version of Target Practice.",
    /* 27 */ "The update service could not be reached. Please try again later.",
    /* 28 */ "The update service could not be reached. Please try again later.",
    "",
    "",
    /* 31 */ "Target Practice: something went wrong",
    /* 32 */
    "Target Practice met a problem.\nA report about the game and this computer has been "
    "written.\n\nWould you like to send it to Orvak?",
    /* 33 */ "16",
    /* 34 */ "30",
};

struct Options {
    int rounds = 0;
    int roundSeconds = 20;
    std::string logo = FENWIX_SAMPLE_LOGO;
    std::string player = "Player";
};

Options readOptions(int argc, char** argv) {
    Options options;
    if (const char* user = std::getenv("USER")) {
        options.player = user;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--rounds") {
            options.rounds = std::atoi(argv[i + 1]);
        } else if (name == "--round-seconds") {
            options.roundSeconds = std::atoi(argv[i + 1]);
        } else if (name == "--logo") {
            options.logo = argv[i + 1];
        } else if (name == "--player") {
            options.player = argv[i + 1];
        }
    }
    return options;
}

std::vector<std::string> scoreLines(orvak::fenwix::TopList& scores) {
    std::vector<std::string> lines = {"High scores", ""};
    for (int i = 0; i < scores.size(); ++i) {
        const orvak::fenwix::TopListItem& entry = scores[static_cast<unsigned>(i)];
        if (!entry.name.empty()) {
            lines.push_back(std::to_string(i + 1) + ".  " + entry.name + "  " +
                            std::to_string(entry.score));
        }
    }
    lines.push_back("");
    lines.push_back("Space or a click: play a round of targets");
    lines.push_back("E: send an error report     Escape: quit");
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = readOptions(argc, argv);
    // Each line reaches a log at once: the demo waits for them.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    // The table is handed over as writable texts and must live as long as the process.
    static std::vector<std::string> texts(std::begin(kTexts), std::end(kTexts));
    static std::vector<char*> table;
    for (std::string& text : texts) {
        table.push_back(text.data());
    }
    orvak::fenwix::Fenwix fenwix;
    HBITMAP logo = Fenwix_LoadBitmap(options.logo.c_str());
    std::printf("starting: fenwix looks whether an update check is due\n");
    fenwix.init(kGameId, nullptr, logo, table.data(), false);
    std::printf("front dialog done: the game goes on\n");

    orvak::fenwix::TopList scores(kGameId, kScoreList);
    if (scores.size() == 0) {
        scores.create(kScoreEntries, false);
    }
    GameWindow window("Target Practice");
    for (int round = 1; options.rounds == 0 || round <= options.rounds;) {
        const GameWindow::Request request = window.waitBetweenRounds(scoreLines(scores));
        if (request == GameWindow::Request::quit) {
            break;
        }
        if (request == GameWindow::Request::report) {
            std::printf("sending an error report\n");
            std::string text = "The player pressed E between rounds.";
            fenwix.debug(false, text.data());
            continue;
        }
        const int hits = window.playRound(std::chrono::seconds(options.roundSeconds));
        const int place = scores.addScore(options.player, hits, round);
        scores.writeToRegistry();
        std::printf("round %d: %d targets hit, %s\n", round, hits,
                    place < 0
                        ? "not in the high scores"
                        : ("place " + std::to_string(place + 1) + " in the high scores").c_str());
        fenwix.showAd();
        ++round;
    }
    std::printf("high scores:\n");
    for (int i = 0; i < scores.size(); ++i) {
        if (!scores[static_cast<unsigned>(i)].name.empty()) {
            std::printf("  %d. %s %d\n", i + 1, scores[static_cast<unsigned>(i)].name.c_str(),
                        scores[static_cast<unsigned>(i)].score);
        }
    }
    return 0;
}
