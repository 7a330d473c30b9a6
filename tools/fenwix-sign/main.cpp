// fenwix-sign: the publisher's tool for signed update answers.
//
//   fenwix-sign keygen NAME
//   fenwix-sign answer --key NAME.key --game-set ID (--version VERSION... | --every-version)
//                      --lifetime TIME [--root FOLDER] [--output FILE] ANSWER
//   fenwix-sign verify --key NAME.pub|KEY [--game-set ID] [--version VERSION] [--root FOLDER]
//                      ANSWER|URL
//
// docs/SIGNED-ANSWERS.md describes the block that answer appends and verify checks.
#include "AnswerBlock.h"
#include "ArchiveSource.h"
#include "KeyFiles.h"
#include "ads/AdRecord.h"
#include "core/Vector.h"
#include "net/Body.h"
#include "net/Exchange.h"
#include "net/Http.h"
#include "net/Limits.h"
#include "update/AnswerLines.h"
#include "update/SignedAnswer.h"

#include <ace/Init_ACE.h>
#include <sodium.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fenwix_sign::ArchiveFacts;
using update::Refusal;

const char kUsage[] =
    "usage: fenwix-sign keygen NAME\n"
    "       fenwix-sign answer --key NAME.key --game-set ID (--version VERSION... | "
    "--every-version)\n"
    "                          --lifetime TIME [--root FOLDER] [--output FILE] ANSWER\n"
    "       fenwix-sign verify --key NAME.pub|KEY [--game-set ID] [--version VERSION]\n"
    "                          [--root FOLDER] ANSWER|URL\n"
    "TIME is a number of seconds, or of minutes, hours or days with m, h or d after it.\n";

constexpr int kUsageError = 2;

struct Options {
    std::vector<std::string> operands;
    std::map<std::string, std::vector<std::string>> values;
    bool everyVersion = false;

    bool has(const std::string& name) const { return values.count(name) != 0; }
    std::string value(const std::string& name) const {
        return has(name) ? values.at(name).back() : std::string();
    }
};

// The options after the command; false (with a message) for an unknown one or a missing value.
bool parse(int argc, char** argv, Options* options) {
    static const char* const kWithValue[] = {"--key",      "--game-set", "--version",
                                             "--lifetime", "--root",     "--output"};
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--every-version") {
            options->everyVersion = true;
            continue;
        }
        bool known = false;
        for (const char* name : kWithValue) {
            if (word == name) {
                known = true;
                if (i + 1 >= argc) {
                    std::cerr << "fenwix-sign: " << word << " needs a value\n";
                    return false;
                }
                options->values[word].push_back(argv[++i]);
            }
        }
        if (!known) {
            if (word.size() > 1 && word[0] == '-') {
                std::cerr << "fenwix-sign: unknown option " << word << "\n";
                return false;
            }
            options->operands.push_back(word);
        }
    }
    return true;
}

bool parseInteger(const std::string& text, long long* value) {
    if (text.empty()) {
        return false;
    }
    std::size_t used = 0;
    try {
        *value = std::stoll(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

// Seconds of a lifetime such as 3600, 90m, 12h or 7d; 0 when it is none.
long long lifetimeSeconds(std::string text) {
    long long unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 'm':
                unit = 60;
                break;
            case 'h':
                unit = 3600;
                break;
            case 'd':
                unit = 86400;
                break;
            case 's':
                break;
            default:
                unit = 0;
        }
        if (unit != 0) {
            text.pop_back();
        } else {
            unit = 1;
        }
    }
    long long count = 0;
    if (!parseInteger(text, &count) || count <= 0 || count > 3650LL * 86400 / unit) {
        return 0;
    }
    return count * unit;
}

std::string utc(long long seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    char text[64];
    // The tool has one thread, so the shared result of gmtime is its own (gmtime_r is POSIX's,
    // not Windows').
    const std::tm* parts = std::gmtime(&time);
    if (parts == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", parts) == 0) {
        return std::to_string(seconds);
    }
    return text;
}

bool readFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// Writes text to path through a new file beside it, which takes path's place in one step.
bool replaceFile(const std::string& path, const std::string& text) {
    const std::string fresh = path + ".signing";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) {
            std::remove(fresh.c_str());
            return false;
        }
    }
    // std::filesystem's rename replaces a file that is there on Windows too, where the C
    // library's refuses to.
    std::error_code error;
    std::filesystem::rename(fresh, path, error);
    if (error) {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}

// The announced ads of a checked vector, in the answer's order.
struct Announced {
    int id;
    std::string url;
};

std::vector<Announced> announced(core::Vector& ads) {
    std::vector<Announced> list;
    for (std::int32_t i = 0; i < ads.size(); ++i) {
        auto* ad = static_cast<ads::AdRecord*>(ads.elementAt(i));
        list.push_back({ad->getID(), ad->getFilenameURL()});
        core::releaseAndDelete(ad);
    }
    return list;
}

// ---- keygen ----

int keygen(const Options& options) {
    if (options.operands.size() != 1 || !options.values.empty() || options.everyVersion) {
        std::cerr << kUsage;
        return kUsageError;
    }
    const std::string& name = options.operands[0];
    update::PublicKey publicKey{};
    std::string error;
    if (!fenwix_sign::writeKeyPair(name, &publicKey, &error)) {
        std::cerr << "fenwix-sign: " << error << "\n";
        return 1;
    }
    std::cout << "secret key: " << name << ".key (keep it to yourself)\n"
              << "public key: " << name << ".pub\n"
              << fenwix_sign::base64(publicKey.data(), publicKey.size()) << "\n";
    return 0;
}

// ---- answer ----

int signAnswer(const Options& options) {
    const long long lifetime = lifetimeSeconds(options.value("--lifetime"));
    long long gameSet = 0;
    if (options.operands.size() != 1 || !options.has("--key") || !options.has("--lifetime") ||
        !options.has("--game-set") || options.everyVersion == options.has("--version")) {
        std::cerr << kUsage;
        return kUsageError;
    }
    if (!parseInteger(options.value("--game-set"), &gameSet)) {
        std::cerr << "fenwix-sign: the game set is no number: " << options.value("--game-set")
                  << "\n";
        return kUsageError;
    }
    if (lifetime == 0) {
        std::cerr << "fenwix-sign: the lifetime is none that can be used: "
                  << options.value("--lifetime") << " (e.g. 86400, 90m, 12h, 7d)\n";
        return kUsageError;
    }
    fenwix_sign::SecretKey secret{};
    update::PublicKey publicKey{};
    std::string error;
    if (!fenwix_sign::readSecretKey(options.value("--key"), &secret, &publicKey, &error)) {
        std::cerr << "fenwix-sign: " << error << "\n";
        return 1;
    }
    const std::string& path = options.operands[0];
    std::string text;
    if (!readFile(path, &text)) {
        std::cerr << "fenwix-sign: cannot read the answer " << path << "\n";
        return 1;
    }
    // The lines as a game reads them, up to the last ad group; a block already there (from
    // signing before) is replaced.
    update::TextLines lines(text);
    update::UpdateAnswer answer;
    auto* ads = new core::Vector;
    bool whole = false;
    try {
        whole = update::readAnswerLines(lines, &answer, ads);
        if (!whole) {
            error = "it does not start with the marker line CheckDownloadableUpdate";
        }
    } catch (const core::EOFException&) {
        error = "it ends before its last ad group";
    }
    const std::vector<Announced> list = announced(*ads);
    core::releaseAndDelete(ads);
    if (!whole) {
        std::cerr << "fenwix-sign: " << path << " is no update answer: " << error << "\n";
        return 1;
    }
    std::string body = text.substr(0, lines.offset());
    if (!lines.atEnd() && !lines.readLine().equals(update::kBlockStart)) {
        std::cerr << "fenwix-sign: " << path
                  << " has lines after its last ad group that are no signature block\n";
        return 1;
    }
    const std::string lineEnd =
        text.find("\r\n") != std::string::npos && text.find("\r\n") <= text.find('\n') ? "\r\n"
                                                                                       : "\n";
    if (!body.empty() && body.back() != '\n' && body.back() != '\r') {
        body += lineEnd;
    }

    fenwix_sign::BlockFacts facts;
    facts.gameSet = gameSet;
    facts.everyVersion = options.everyVersion;
    if (!options.everyVersion) {
        facts.versions = options.values.at("--version");
    }
    facts.expires = static_cast<long long>(std::time(nullptr)) + lifetime;
    const std::string root = options.value("--root");
    for (const Announced& ad : list) {
        const ArchiveFacts archive = fenwix_sign::archiveFacts(ad.url, root);
        if (!archive.reached) {
            std::cerr << "fenwix-sign: ad " << ad.id << ": " << archive.error << "\n";
            return 1;
        }
        facts.ads.push_back({ad.id, archive.size, archive.sha256});
    }
    body = fenwix_sign::signedAnswer(body, facts, secret, lineEnd);
    sodium_memzero(secret.data(), secret.size());

    const std::string output = options.has("--output") ? options.value("--output") : path;
    if (!replaceFile(output, body)) {
        std::cerr << "fenwix-sign: cannot write " << output << "\n";
        return 1;
    }
    std::cout << "signed " << output << ": game set " << gameSet << ", "
              << (options.everyVersion
                      ? std::string("every version")
                      : std::to_string(options.values.at("--version").size()) + " version(s)")
              << ", " << list.size() << " archive(s), expires " << utc(facts.expires) << "\n";
    return 0;
}

// ---- verify ----

std::string refusalWords(const update::CheckedAnswer& checked) {
    switch (checked.refusal) {
        case Refusal::none:
            return "no problem";
        case Refusal::noSignature:
            return "the answer is not signed: its last line is no signature line (\"" +
                   std::string(update::kSignaturePrefix) + "<base64>\")";
        case Refusal::signatureUnreadable:
            return "the signature line holds no Ed25519 signature (64 bytes in base64)";
        case Refusal::signatureWrong:
            return "the signature does not match: the answer was changed after it was signed, "
                   "or it was signed with another key";
        case Refusal::answerIncomplete:
            return "the signed part is no whole update answer (another marker, or it ends "
                   "before its last ad group)";
        case Refusal::blockMalformed:
            return checked.detail.empty()
                       ? "the signature block is missing or ends early"
                       : "the signature block is not as it must be at the line \"" +
                             checked.detail + "\"";
        case Refusal::adNotSigned:
            return "ad " + checked.detail +
                   " is announced, but the block gives no length and SHA-256 for its archive";
        case Refusal::adNotAnnounced:
            return "the block signs an archive for ad " + checked.detail +
                   ", which the answer does not announce";
        case Refusal::otherGameSet:
        case Refusal::otherVersion:
        case Refusal::expired:
            break;
    }
    return "refused";
}

// The answer's body from a file or, for an http:// address, from the server as a game gets it.
bool readAnswer(const std::string& where, std::string* body, std::string* error) {
    net::Url parts;
    if (!net::urlSplit(where.c_str(), &parts)) {
        if (!readFile(where, body)) {
            *error = "cannot read " + where;
            return false;
        }
        return true;
    }
    net::Exchange exchange;
    net::ResponseHead head;
    if (const net::Exchange::Got got = exchange.get(parts, &head);
        got != net::Exchange::Got::head) {
        *error =
            (got == net::Exchange::Got::noConnection ? "cannot connect to " : "no answer from ") +
            where;
        return false;
    }
    if (!net::readWholeBody(exchange.input(), head.contentLength, net::kMaxUpdateAnswerBytes,
                            body)) {
        *error = "the answer from " + where + " ends early or is longer than a game reads (1 MiB)";
        return false;
    }
    return true;
}

int verify(const Options& options) {
    long long gameSet = 0;
    if (options.operands.size() != 1 || !options.has("--key") || options.everyVersion ||
        options.has("--lifetime") || options.has("--output") ||
        (options.has("--game-set") && !parseInteger(options.value("--game-set"), &gameSet))) {
        std::cerr << kUsage;
        return kUsageError;
    }
    update::PublicKey key{};
    std::string error;
    if (!fenwix_sign::readPublicKey(options.value("--key"), &key, &error)) {
        std::cerr << "fenwix-sign: " << error << "\n";
        return 1;
    }
    const std::string& where = options.operands[0];
    std::string body;
    if (!readAnswer(where, &body, &error)) {
        std::cerr << "fenwix-sign: " << error << "\n";
        return 1;
    }
    auto* ads = new core::Vector;
    const update::CheckedAnswer checked = update::checkSignedBody(body, key, ads);
    const std::vector<Announced> list = announced(*ads);
    core::releaseAndDelete(ads);
    if (checked.refusal != Refusal::none) {
        std::cout << "NOT VALID: " << refusalWords(checked) << "\n";
        return 1;
    }
    const update::SignatureBlock& block = checked.block;
    std::cout << "signature: good, made with this key over the whole answer\n";
    std::string versions;
    for (const std::string& version : block.versions) {
        versions += (versions.empty() ? "\"" : ", \"") + version + "\"";
    }
    if (block.everyVersion) {
        versions = "every version";
    }
    std::cout << "made for: game set " << block.gameSet << ", " << versions << "\n";
    int problems = 0;
    const long long now = static_cast<long long>(std::time(nullptr));
    if (now > block.expires) {
        ++problems;
        std::cout << "PROBLEM: it expired at " << utc(block.expires) << ", " << now - block.expires
                  << " s ago: games refuse it\n";
    } else {
        std::cout << "expires: " << utc(block.expires) << ", in " << block.expires - now << " s\n";
    }
    if (options.has("--game-set") &&
        update::checkRequest(block, gameSet, block.versions.empty() ? "" : block.versions[0], 0) ==
            Refusal::otherGameSet) {
        ++problems;
        std::cout << "PROBLEM: it is for game set " << block.gameSet << ", not " << gameSet << "\n";
    }
    if (options.has("--version") &&
        update::checkRequest(block, block.gameSet, options.value("--version"), 0) ==
            Refusal::otherVersion) {
        ++problems;
        std::cout << "PROBLEM: it does not answer version \"" << options.value("--version")
                  << "\"\n";
    }
    const std::string root = options.value("--root");
    for (const Announced& ad : list) {
        const ads::SignedArchive& signedArchive = block.archives.at(ad.id);
        const ArchiveFacts facts = fenwix_sign::archiveFacts(ad.url, root);
        std::cout << "ad " << ad.id << ": ";
        if (!facts.reached) {
            std::cout << "archive not checked: " << facts.error << "\n";
        } else if (facts.size != signedArchive.size) {
            ++problems;
            std::cout << "PROBLEM: " << facts.where << " is " << facts.size << " bytes, signed "
                      << signedArchive.size << ": games refuse it\n";
        } else if (facts.sha256 != signedArchive.sha256) {
            ++problems;
            std::cout << "PROBLEM: the SHA-256 of " << facts.where << " is "
                      << ads::toHex(facts.sha256) << ", signed " << ads::toHex(signedArchive.sha256)
                      << ": games refuse it\n";
        } else {
            std::cout << "archive verified (" << facts.where << ", " << facts.size
                      << " bytes, SHA-256 as signed)\n";
        }
    }
    if (problems > 0) {
        std::cout << "NOT VALID: " << problems << " problem(s)\n";
        return 1;
    }
    std::cout << "verified\n";
    return 0;
}

int run(const std::string& command, const Options& options) {
    if (command == "keygen") {
        return keygen(options);
    }
    if (command == "answer") {
        return signAnswer(options);
    }
    if (command == "verify") {
        return verify(options);
    }
    std::cerr << kUsage;
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) {
        std::cerr << "fenwix-sign: libsodium cannot start\n";
        return 1;
    }
    Options options;
    const std::string command = argc > 1 ? argv[1] : "";
    if (!parse(argc, argv, &options)) {
        return kUsageError;
    }
    // The library's sockets (answers and archives read over HTTP) need ACE set up, and on
    // Windows Winsock under it: the library's load-time entry does that, which a program linked
    // with the layers does not run.
    ACE::init();
    const int status = run(command, options);
    ACE::fini();
    return status;
}
