// fenwix-publish: the publisher's side of the update service. Reads the catalogue a publisher
// keeps by hand and writes the static site games are answered from (docs/publishing.md), its
// answers signed when a secret key is given (docs/SIGNED-ANSWERS.md).
//
// Exit status: 0 published; 2 wrong arguments, a key that cannot be read, a catalogue that
// cannot be published or a site that cannot be written (what out held before is kept).
#include "Catalogue.h"
#include "Site.h"
#include "fenwix-sign/KeyFiles.h"

#include <sodium.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kFailed = 2;
// A day: games whose clock is a little ahead still take the answers, and a site published
// daily never lets them expire.
constexpr long long kDefaultLifetime = 86400;
// Ten years, as fenwix-sign allows.
constexpr long long kLongestLifetime = 3650LL * 86400;

const char* const kUsage =
    "usage: fenwix-publish [--base URL] [--key SECRET_KEY_FILE] [--lifetime SECONDS] CATALOGUE "
    "OUT\n"
    "--base URL: the site's address in place of the catalogue's base\n"
    "--key FILE: sign every answer with this secret key (fenwix-sign keygen makes one)\n"
    "--lifetime SECONDS: how long signed answers hold (default 86400, a day)\n";

struct Arguments {
    std::string base;
    std::string key;
    std::string lifetime;
    std::vector<std::string> operands;
};

// False for an unknown option, one without its value, or another count of operands.
bool parse(int argc, char** argv, Arguments* arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        std::string* value = word == "--base"       ? &arguments->base
                             : word == "--key"      ? &arguments->key
                             : word == "--lifetime" ? &arguments->lifetime
                                                    : nullptr;
        if (value != nullptr) {
            if (i + 1 >= argc || !value->empty()) {
                return false;
            }
            *value = argv[++i];
        } else if (word.size() > 1 && word[0] == '-') {
            return false;
        } else {
            arguments->operands.push_back(word);
        }
    }
    return arguments->operands.size() == 2;
}

// Seconds, 1 to ten years; 0 when the text is no such number.
long long lifetimeSeconds(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 12) {
        return 0;
    }
    const long long seconds = std::stoll(text);
    return seconds <= kLongestLifetime ? seconds : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!parse(argc, argv, &arguments) || (arguments.key.empty() && !arguments.lifetime.empty())) {
        std::cerr << kUsage;
        return kFailed;
    }
    std::unique_ptr<publish::Signing> signing;
    if (!arguments.key.empty()) {
        if (sodium_init() < 0) {
            std::cerr << "fenwix-publish: libsodium cannot start\n";
            return kFailed;
        }
        signing = std::make_unique<publish::Signing>();
        signing->lifetime =
            arguments.lifetime.empty() ? kDefaultLifetime : lifetimeSeconds(arguments.lifetime);
        if (signing->lifetime == 0) {
            std::cerr << "fenwix-publish: the lifetime is no number of seconds from 1 to "
                      << kLongestLifetime << ": " << arguments.lifetime << '\n';
            return kFailed;
        }
        update::PublicKey publicKey{};
        std::string error;
        if (!fenwix_sign::readSecretKey(arguments.key, &signing->secret, &publicKey, &error)) {
            std::cerr << "fenwix-publish: " << error << '\n';
            return kFailed;
        }
    }
    int status = 0;
    try {
        const publish::Catalogue catalogue =
            publish::readCatalogue(arguments.operands[0], arguments.base);
        publish::writeSite(catalogue, arguments.operands[1], signing.get());
    } catch (const std::exception& error) {
        std::cerr << "fenwix-publish: " << error.what() << '\n';
        status = kFailed;
    }
    if (signing) {
        sodium_memzero(signing->secret.data(), signing->secret.size());
    }
    return status;
}
