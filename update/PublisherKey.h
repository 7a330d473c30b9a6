// The publisher's public key, against which update answers (and through them the ad archives)
// are checked. A key built into the library wins over one in the store ("updatekey"); with
// neither, answers are read unchecked as they always were.
#ifndef FENWIX_UPDATE_PUBLISHER_KEY_H
#define FENWIX_UPDATE_PUBLISHER_KEY_H

#include <array>
#include <string>

namespace update {

// An Ed25519 public key.
using PublicKey = std::array<unsigned char, 32>;

// The key the library was built with (the build option FENWIX_UPDATE_KEY, base64), "" when none.
// Defined alone in its own file, so that a program can be linked with another built-in key.
const char* builtInUpdateKey();

// Decodes a public key written in base64 (standard alphabet, with its padding): false for any
// other text, or one of another length.
bool decodePublicKey(const std::string& text, PublicKey* key);

struct PublisherKey {
    enum class State {
        // No key at all: answers are not checked.
        none,
        // Answers must be signed with key.
        given,
        // A key is configured but cannot be read: nothing is accepted, as nothing can be
        // checked.
        unusable,
    };
    State state = State::none;
    PublicKey key{};
};

// The built-in key when there is one, else the store's "updatekey" of the current settings (an
// empty value is none).
PublisherKey publisherKey();

}  // namespace update

#endif
