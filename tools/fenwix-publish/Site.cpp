/*
 * Builds the site and its nginx routing in two fresh folders below the output folder, then swaps
 * each in for the old one. The archives are written first, because a signed answer carries the
 * size and hash of each archive its game set is shown. A Signer holds those facts and the one
 * expiry while the answers are written, and without a signing key it stays empty and the answers
 * go out as plain text. File names come from the same functions the nginx maps use, so routing and
 * files agree.
 */
#include "Site.h"

#include "AdArchive.h"
#include "Answer.h"
#include "Routing.h"
#include "fenwix-sign/AnswerBlock.h"
#include "fenwix-sign/ArchiveSource.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>
#include <stdexcept>

namespace publish {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders and replaces what the file held. A failed open or write leaves
// the stream in its failed state, so the one check after the flush catches those too.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        throw std::runtime_error(path.string() + ": cannot be written");
    }
}

// Works one character at a time, so an ampersand it has just written is not escaped again: "a<b &
// c" becomes "a&lt;b &amp; c". Bytes above 0x7F pass through, to be read in the charset the page
// declares.
std::string escaped(const std::string& text) {
    std::string html;
    for (const char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

// What the answers of one publication are signed with: the key, one expiry for all, and the
// archives as written, by ad id.
struct Signer {
    const Signing* signing = nullptr;
    long long expires = 0;
    // Filled only when signing, and then for every ad of the catalogue before the first answer is
    // written; the lookup in writeAnswer throws if an id is absent.
    std::map<int, fenwix_sign::SignedAd> archives;
};

// Every answer reaches the site here, as answerText made it, for a game set and the versions it
// answers (none: every version); signed, its block follows the last ad group.
void writeAnswer(const fs::path& path, const std::string& answer, const Signer& signer,
                 const Catalogue& catalogue, const GameSet& gameSet,
                 const std::vector<std::string>& versions) {
    if (signer.signing == nullptr) {
        writeFile(path, answer);
        return;
    }
    fenwix_sign::BlockFacts facts;
    facts.gameSet = gameSet.id;
    facts.everyVersion = versions.empty();
    facts.versions = versions;
    facts.expires = signer.expires;
    // The map is ordered by id, so the block lists the ads in ascending id, whatever their order
    // in the catalogue's text.
    for (const auto& [id, ad] : catalogue.ads) {
        if (std::find(ad.shownTo.begin(), ad.shownTo.end(), gameSet.id) != ad.shownTo.end()) {
            facts.ads.push_back(signer.archives.at(id));
        }
    }
    writeFile(path, fenwix_sign::signedAnswer(answer, facts, signer.signing->secret, "\r\n"));
}

// One section per game set, its id as the anchor: the latest version and what it brings.
std::string updatePage(const Catalogue& catalogue) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"windows-1252\">"
        "<title>Updates</title></head>\n<body>\n<h1>Updates</h1>\n";
    for (const auto& [id, gameSet] : catalogue.gameSets) {
        page += "<section id=\"g" + std::to_string(id) + "\">\n<h2>Game set " + std::to_string(id) +
                ": version " + gameSet.latest + "</h2>\n<ul>\n";
        for (const std::string& note : gameSet.notes) {
            page += "<li>" + escaped(note) + "</li>\n";
        }
        page += "</ul>\n</section>\n";
    }
    return page + "</body>\n</html>\n";
}

void build(const Catalogue& catalogue, const fs::path& site, const fs::path& nginx,
           const Signing* signing) {
    Signer signer;
    signer.signing = signing;
    fs::create_directories(site / "ads");
    for (const auto& [id, ad] : catalogue.ads) {
        const fs::path archive = site / "ads" / (std::to_string(id) + ".zip");
        writeAdArchive(ad.folder, archive);
        if (signing != nullptr) {
            // The bytes as written, which games will fetch.
            const fenwix_sign::ArchiveFacts facts = fenwix_sign::archiveFileFacts(archive.string());
            if (!facts.reached) {
                throw std::runtime_error(facts.error);
            }
            signer.archives[id] = {id, facts.size, facts.sha256};
        }
    }
    // Read once, after the archives are done, so the time spent packing them does not shorten the
    // lifetime.
    if (signing != nullptr) {
        signer.expires = static_cast<long long>(std::time(nullptr)) + signing->lifetime;
    }
    for (const auto& [id, gameSet] : catalogue.gameSets) {
        const fs::path answers = site / "answers";
        writeAnswer(answers / answerFile(gameSet, gameSet.latest),
                    answerText(catalogue, gameSet, true), signer, catalogue, gameSet,
                    {gameSet.latest});
        // One text serves all versions but the latest, yet each file is signed separately, because
        // its block names its version. Game set 7 with latest 3.0 and released 2.0 gets 7/3.0.txt,
        // 7/2.0.txt and 7/older.txt.
        const std::string older = answerText(catalogue, gameSet, false);
        for (const std::string& version : gameSet.released) {
            writeAnswer(answers / answerFile(gameSet, version), older, signer, catalogue, gameSet,
                        {version});
        }
        writeAnswer(answers / olderAnswerFile(gameSet), older, signer, catalogue, gameSet, {});
    }
    writeFile(site / "update-page.html", updatePage(catalogue));
    writeFile(nginx / "fenwix-maps.conf", nginxMaps(catalogue));
    writeFile(nginx / "fenwix-update.conf", nginxLocation(catalogue));
}

// Puts fresh in place of final, which may not exist yet.
void replace(const fs::path& fresh, const fs::path& final) {
    // A folder cannot be renamed onto one that has content, so the old one goes first. Removing a
    // path that does not exist is no error.
    fs::remove_all(final);
    fs::rename(fresh, final);
}

}  // namespace

void writeSite(const Catalogue& catalogue, const fs::path& out, const Signing* signing) {
    const fs::path site = out / "site.new";
    const fs::path nginx = out / "nginx.new";
    try {
        fs::create_directories(out);
        // An interrupted run may have left these folders, and their old files would otherwise be
        // published with the new ones.
        fs::remove_all(site);
        fs::remove_all(nginx);
        build(catalogue, site, nginx, signing);
        replace(site, out / "site");
        replace(nginx, out / "nginx");
    } catch (const fs::filesystem_error& error) {
        // The cleanup takes an error code rather than throwing, so the failure reported is the
        // first one.
        std::error_code ignored;
        fs::remove_all(site, ignored);
        fs::remove_all(nginx, ignored);
        throw std::runtime_error(error.what());
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(site, ignored);
        fs::remove_all(nginx, ignored);
        throw;
    }
}

}  // namespace publish
