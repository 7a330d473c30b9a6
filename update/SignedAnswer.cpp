#include "update/SignedAnswer.h"

#include "ads/AdRecord.h"
#include "net/Body.h"
#include "net/Http.h"
#include "net/Limits.h"
#include "update/AnswerLines.h"

#include <sodium.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace update {

const char* const kBlockStart = "SignedAnswer 1";
const char* const kSignaturePrefix = "signature ";

namespace {

// A decimal number and nothing else: an optional minus sign, then digits, within 64 bits.
bool parseDecimal(const std::string& text, std::int64_t* value) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (text.size() == first || text.size() - first > 18) {
        return false;
    }
    std::int64_t number = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        number = number * 10 + (text[i] - '0');
    }
    *value = negative ? -number : number;
    return true;
}

// The text after "word " when line starts with it.
std::optional<std::string> after(const std::string& line, const std::string& word) {
    const std::string prefix = word + " ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    return line.substr(prefix.size());
}

// "<id> <size> <sha-256>" of an ad line.
bool parseAdLine(const std::string& fields, int* id, ads::SignedArchive* archive) {
    const std::size_t first = fields.find(' ');
    const std::size_t second = first == std::string::npos ? first : fields.find(' ', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    std::int64_t number = 0;
    std::int64_t size = 0;
    if (!parseDecimal(fields.substr(0, first), &number) || number <= 0 ||
        number > std::numeric_limits<std::int32_t>::max() ||
        !parseDecimal(fields.substr(first + 1, second - first - 1), &size) || size <= 0 ||
        size > net::kMaxArchiveBytes ||
        !ads::fromHex(fields.substr(second + 1), &archive->sha256)) {
        return false;
    }
    *id = static_cast<int>(number);
    archive->size = size;
    return true;
}

// Reads the block's lines, which run to the end of lines. Sets detail to the first line that is
// not as it must be.
Refusal readBlock(TextLines& lines, SignatureBlock* block, std::string* detail) {
    const auto next = [&lines]() -> std::optional<std::string> {
        if (lines.atEnd()) {
            return std::nullopt;
        }
        const core::String line = lines.readLine();
        return std::string(line.c_str(), line.length());
    };
    const auto malformed = [detail](const std::optional<std::string>& line) {
        *detail = line ? *line : std::string();
        return Refusal::blockMalformed;
    };
    std::optional<std::string> line = next();
    if (!line || *line != kBlockStart) {
        return malformed(line);
    }
    line = next();
    const std::optional<std::string> gameSet = line ? after(*line, "gameset") : std::nullopt;
    if (!gameSet || !parseDecimal(*gameSet, &block->gameSet)) {
        return malformed(line);
    }
    for (line = next(); line; line = next()) {
        const std::optional<std::string> version = after(*line, "version");
        if (!version) {
            break;
        }
        if (*version == "*") {
            block->everyVersion = true;
        } else {
            block->versions.push_back(*version);
        }
    }
    if (block->versions.empty() && !block->everyVersion) {
        return malformed(line);
    }
    const std::optional<std::string> expires = line ? after(*line, "expires") : std::nullopt;
    if (!expires || !parseDecimal(*expires, &block->expires) || block->expires < 0) {
        return malformed(line);
    }
    for (line = next(); line; line = next()) {
        const std::optional<std::string> fields = after(*line, "ad");
        int id = 0;
        ads::SignedArchive archive;
        if (!fields || !parseAdLine(*fields, &id, &archive) ||
            !block->archives.emplace(id, archive).second) {
            return malformed(line);
        }
    }
    return Refusal::none;
}

// Gives each announced ad its signed archive: every ad must have one, and every one an ad.
Refusal matchArchives(core::Vector& announced, const SignatureBlock& block, std::string* detail) {
    std::size_t matched = 0;
    Refusal refusal = Refusal::none;
    for (std::int32_t i = 0; i < announced.size() && refusal == Refusal::none; ++i) {
        auto* ad = static_cast<ads::AdRecord*>(announced.elementAt(i));
        const auto archive = block.archives.find(ad->getID());
        if (archive == block.archives.end()) {
            refusal = Refusal::adNotSigned;
            *detail = std::to_string(ad->getID());
        } else {
            ad->setSignedArchive(archive->second);
            ++matched;
        }
        core::releaseAndDelete(ad);
    }
    if (refusal == Refusal::none && matched != block.archives.size()) {
        for (const auto& [id, archive] : block.archives) {
            bool found = false;
            for (std::int32_t i = 0; i < announced.size() && !found; ++i) {
                auto* ad = static_cast<ads::AdRecord*>(announced.elementAt(i));
                found = ad->getID() == id;
                core::releaseAndDelete(ad);
            }
            if (!found) {
                *detail = std::to_string(id);
                return Refusal::adNotAnnounced;
            }
        }
    }
    return refusal;
}

}  // namespace

CheckedAnswer checkSignedBody(const std::string& body, const PublicKey& key, core::Vector* ads) {
    CheckedAnswer checked;
    // The last line, without its line end, is the signature; everything before it is signed.
    std::size_t end = body.size();
    if (end >= 2 && body.compare(end - 2, 2, "\r\n") == 0) {
        end -= 2;
    } else if (end >= 1 && (body[end - 1] == '\n' || body[end - 1] == '\r')) {
        end -= 1;
    }
    const std::size_t lastBreak = end == 0 ? std::string::npos : body.find_last_of("\r\n", end - 1);
    const std::size_t start = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    const std::string prefix = kSignaturePrefix;
    if (end - start < prefix.size() || body.compare(start, prefix.size(), prefix) != 0) {
        checked.refusal = Refusal::noSignature;
        return checked;
    }
    unsigned char signature[crypto_sign_BYTES];
    std::size_t length = 0;
    const char* encoded = body.data() + start + prefix.size();
    const char* stop = nullptr;
    if (sodium_base642bin(signature, sizeof signature, encoded, body.data() + end - encoded,
                          nullptr, &length, &stop, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != sizeof signature || stop != body.data() + end) {
        checked.refusal = Refusal::signatureUnreadable;
        return checked;
    }
    if (sodium_init() < 0 ||
        crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(body.data()),
                                    start, key.data()) != 0) {
        checked.refusal = Refusal::signatureWrong;
        return checked;
    }

    const std::string signedText = body.substr(0, start);
    TextLines lines(signedText);
    auto* announced = new core::Vector;
    try {
        if (!readAnswerLines(lines, &checked.answer, announced)) {
            checked.refusal = Refusal::answerIncomplete;
        }
    } catch (const core::EOFException&) {
        checked.refusal = Refusal::answerIncomplete;
    }
    if (checked.refusal == Refusal::none) {
        checked.refusal = readBlock(lines, &checked.block, &checked.detail);
    }
    if (checked.refusal == Refusal::none) {
        checked.refusal = matchArchives(*announced, checked.block, &checked.detail);
    }
    if (checked.refusal == Refusal::none) {
        for (std::int32_t i = 0; i < announced->size(); ++i) {
            core::Object* ad = announced->elementAt(i);
            ads->add(ad);
            core::releaseAndDelete(ad);
        }
    }
    core::releaseAndDelete(announced);
    return checked;
}

Refusal checkRequest(const SignatureBlock& block, std::int64_t gameSet, const std::string& version,
                     std::time_t now) {
    if (block.gameSet != gameSet) {
        return Refusal::otherGameSet;
    }
    if (!block.everyVersion &&
        std::find(block.versions.begin(), block.versions.end(), version) == block.versions.end()) {
        return Refusal::otherVersion;
    }
    if (static_cast<std::int64_t>(now) > block.expires) {
        return Refusal::expired;
    }
    return Refusal::none;
}

bool readSignedUpdateAnswer(core::SocketInputStream& in, const PublicKey& key,
                            const SignedRequest& request, UpdateAnswer* answer, core::Vector* ads) {
    net::ResponseHead head;
    net::readResponseHead(in, &head);
    std::string body;
    if (!net::readWholeBody(in, head.contentLength, net::kMaxUpdateAnswerBytes, &body)) {
        return false;
    }
    auto* signedAds = new core::Vector;
    const CheckedAnswer checked = checkSignedBody(body, key, signedAds);
    const bool accepted =
        checked.refusal == Refusal::none &&
        checkRequest(checked.block, request.gameSet, request.version, request.now) == Refusal::none;
    if (accepted) {
        *answer = checked.answer;
        for (std::int32_t i = 0; i < signedAds->size(); ++i) {
            core::Object* ad = signedAds->elementAt(i);
            ads->add(ad);
            core::releaseAndDelete(ad);
        }
    }
    core::releaseAndDelete(signedAds);
    return accepted;
}

}  // namespace update
