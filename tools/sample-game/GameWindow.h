// The sample game's own window: targets to click for a round of a fixed length, and the score
// table between rounds. Plain Xlib and cairo, as a game would draw with its own engine; fenwix is
// not involved here.
#ifndef FENWIX_SAMPLE_GAME_GAME_WINDOW_H
#define FENWIX_SAMPLE_GAME_GAME_WINDOW_H

#include <X11/Xlib.h>
#include <cairo.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

class GameWindow {
public:
    // What the player asked for between two calls of nextEvent.
    enum class Request { none, startRound, report, quit };

    // Opens a window of 640 x 480 with this title; throws std::runtime_error without a display.
    explicit GameWindow(const std::string& title);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Plays one round of the given length and returns the number of targets hit. Closing the
    // window ends the round early.
    int playRound(std::chrono::seconds length);
    // Shows the lines (the score table and how to go on) and waits for the player's next wish:
    // Space or a click starts a round, E sends an error report, Escape or the close box quits.
    Request waitBetweenRounds(const std::vector<std::string>& lines);
    bool closed() const { return closed_; }

private:
    void drawRound(int score, std::chrono::steady_clock::duration left);
    void drawLines(const std::vector<std::string>& lines);
    void newTarget();
    // Handles what arrived within timeout; returns the clicks on the window.
    std::vector<XButtonEvent> pump(std::chrono::milliseconds timeout, Request* request);

    Display* display_;
    Window window_;
    Atom deleteWindow_;
    cairo_surface_t* surface_;
    bool closed_ = false;
    std::mt19937 random_;
    int targetX_ = 0;
    int targetY_ = 0;
};

#endif
