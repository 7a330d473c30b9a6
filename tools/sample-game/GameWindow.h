// The sample game's own window: targets to click for a round of a fixed length, and the score
// table between rounds.
#ifndef FENWIX_SAMPLE_GAME_GAME_WINDOW_H
#define FENWIX_SAMPLE_GAME_GAME_WINDOW_H

#include "GameSurface.h"

#include <chrono>
#include <random>
#include <string>
#include <vector>

class GameWindow {
public:
    using Request = GameRequest;

    // Opens a window of 640 x 480 with this title; throws std::runtime_error without a display.
    explicit GameWindow(const std::string& title);

    // Plays one round of the given length and returns the number of targets hit. Closing the
    // window ends the round early.
    int playRound(std::chrono::seconds length);
    // Shows the lines (the score table and how to go on) and waits for the player's next wish:
    // Space or a click starts a round, E sends an error report, Escape or the close box quits.
    Request waitBetweenRounds(const std::vector<std::string>& lines);
    bool closed() const { return surface_.closed(); }

private:
    void newTarget();

    GameSurface surface_;
    std::mt19937 random_;
    int targetX_ = 0;
    int targetY_ = 0;
};

#endif
