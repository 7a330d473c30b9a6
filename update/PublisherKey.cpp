#include "update/PublisherKey.h"

#include "settings/Settings.h"

#include <sodium.h>

namespace update {

bool decodePublicKey(const std::string& text, PublicKey* key) {
    // sodium_init is safe from any thread, any number of times.
    std::size_t length = 0;
    const char* end = nullptr;
    return sodium_init() >= 0 &&
           sodium_base642bin(key->data(), key->size(), text.data(), text.size(), nullptr, &length,
                             &end, sodium_base64_VARIANT_ORIGINAL) == 0 &&
           length == key->size() && end == text.data() + text.size();
}

PublisherKey publisherKey() {
    const std::string builtIn = builtInUpdateKey();
    const std::string& text = builtIn.empty() ? settings::current.updateKey : builtIn;
    PublisherKey chosen;
    if (!text.empty()) {
        chosen.state = decodePublicKey(text, &chosen.key) ? PublisherKey::State::given
                                                          : PublisherKey::State::unusable;
    }
    return chosen;
}

}  // namespace update
