/*
 * Runs the game's two screens as loops that draw, wait briefly for input and look whether the
 * window was closed. A round keeps one target at a time in targetX_ and targetY_, and newTarget
 * replaces it at the start and after a hit.
 */
#include "GameWindow.h"

#include <cmath>

namespace {

constexpr int kTargetRadius = 28;
// The play field leaves a strip at the top for the score.
constexpr int kFieldTop = 40;

}  // namespace

GameWindow::GameWindow(const std::string& title)
    : surface_(title), random_(std::random_device{}()) {}

void GameWindow::newTarget() {
    // Both ends are included: x runs from 28 to 612 and y from 68 to 452, so the whole target
    // stays inside the field.
    std::uniform_int_distribution<int> x(kTargetRadius, GameSurface::kWidth - kTargetRadius);
    std::uniform_int_distribution<int> y(kFieldTop + kTargetRadius,
                                         GameSurface::kHeight - kTargetRadius);
    targetX_ = x(random_);
    targetY_ = y(random_);
}

int GameWindow::playRound(std::chrono::seconds length) {
    const auto end = std::chrono::steady_clock::now() + length;
    int score = 0;
    newTarget();
    while (!closed() && std::chrono::steady_clock::now() < end) {
        const auto left =
            std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now())
                .count() +
            1;
        surface_.drawRound(
            targetX_, targetY_, kTargetRadius,
            "Score " + std::to_string(score) + "    Time " + std::to_string(left) + " s");
        // The short wait keeps the clock moving; the null request means that keys do nothing
        // during a round.
        for (const Click& click : surface_.pump(std::chrono::milliseconds(50), nullptr)) {
            if (std::hypot(click.x - targetX_, click.y - targetY_) <= kTargetRadius) {
                ++score;
                newTarget();
            }
        }
    }
    return score;
}

GameWindow::Request GameWindow::waitBetweenRounds(const std::vector<std::string>& lines) {
    Request request = Request::none;
    while (request == Request::none && !closed()) {
        surface_.drawLines(lines);
        if (!surface_.pump(std::chrono::milliseconds(200), &request).empty()) {
            // A click takes the place of a key pressed in the same wait.
            request = Request::startRound;
        }
    }
    // A closed window outweighs whatever was asked for.
    return closed() ? Request::quit : request;
}
