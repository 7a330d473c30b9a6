/*
 * Unsets DISPLAY for the lifetime of a DeclinedPrompts object and restores the earlier value
 * afterwards, through a held Decline.
 */
#include "tests/support/DeclinedPrompts.h"

#include "tests/support/Environment.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace fenwix_test {

// The display taken away meanwhile, given back at the end.
struct DeclinedPrompts::Decline {
    Decline() {
        // The value is copied because getenv's pointer need not survive the unsetting below.
        if (const char* display = std::getenv("DISPLAY")) {
            previous = display;
        }
        unsetEnvironment("DISPLAY");
    }
    ~Decline() {
        if (previous) {
            setEnvironment("DISPLAY", *previous);
        }
    }

    std::optional<std::string> previous;
};

DeclinedPrompts::DeclinedPrompts() : decline_(std::make_unique<Decline>()) {}

DeclinedPrompts::~DeclinedPrompts() = default;

}  // namespace fenwix_test
