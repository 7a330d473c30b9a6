// What the sample game's window needs of the system: a window of a fixed size, what the player does
// in it, and its two pictures (a round, and lines of text). Drawn as a game draws with its own
// engine: Xlib and cairo on Linux, GDI on Windows; fenwix is not involved here.
#ifndef FENWIX_SAMPLE_GAME_GAME_SURFACE_H
#define FENWIX_SAMPLE_GAME_GAME_SURFACE_H

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// What the player asked for with a key.
enum class GameRequest { none, startRound, report, quit };

struct Click {
    int x;
    int y;
};

// Colours as red, green and blue from 0 to 1. The demo finds the target by its ring colour.
struct Colour {
    double red;
    double green;
    double blue;
};
constexpr Colour kFieldColour{0.10, 0.18, 0.12};
constexpr Colour kRingColour{0.85, 0.15, 0.15};
constexpr Colour kWhite{1, 1, 1};

class GameSurface {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // Opens the window, kWidth x kHeight inside, centred, with this title; throws
    // std::runtime_error when no window can be made (no display).
    explicit GameSurface(const std::string& title);
    ~GameSurface();
    GameSurface(const GameSurface&) = delete;
    GameSurface& operator=(const GameSurface&) = delete;

    // Handles what arrives within timeout and returns the clicks on the window. A key sets
    // *request when request is not null: Space starts a round, E asks for an error report,
    // Escape quits.
    std::vector<Click> pump(std::chrono::milliseconds timeout, GameRequest* request);
    // Whether the player closed the window.
    bool closed() const;

    // A target of rings around x, y, and the status line above the field.
    void drawRound(int x, int y, int radius, const std::string& status);
    void drawLines(const std::vector<std::string>& lines);

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

#endif
