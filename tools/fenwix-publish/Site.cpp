#include "Site.h"

#include "AdArchive.h"
#include "Answer.h"
#include "Routing.h"

#include <fstream>
#include <stdexcept>

namespace publish {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        throw std::runtime_error(path.string() + ": cannot be written");
    }
}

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

// Every answer reaches the site here, as answerText made it: where answers are signed, this is
// where the signature block goes after the last ad group.
void writeAnswer(const fs::path& path, const std::string& answer) {
    writeFile(path, answer);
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

void build(const Catalogue& catalogue, const fs::path& site, const fs::path& nginx) {
    for (const auto& [id, gameSet] : catalogue.gameSets) {
        const fs::path answers = site / "answers";
        writeAnswer(answers / answerFile(gameSet, gameSet.latest),
                    answerText(catalogue, gameSet, true));
        const std::string older = answerText(catalogue, gameSet, false);
        for (const std::string& version : gameSet.released) {
            writeAnswer(answers / answerFile(gameSet, version), older);
        }
        writeAnswer(answers / olderAnswerFile(gameSet), older);
    }
    fs::create_directories(site / "ads");
    for (const auto& [id, ad] : catalogue.ads) {
        writeAdArchive(ad.folder, site / "ads" / (std::to_string(id) + ".zip"));
    }
    writeFile(site / "update-page.html", updatePage(catalogue));
    writeFile(nginx / "fenwix-maps.conf", nginxMaps(catalogue));
    writeFile(nginx / "fenwix-update.conf", nginxLocation(catalogue));
}

// Puts fresh in place of final, which may not exist yet.
void replace(const fs::path& fresh, const fs::path& final) {
    fs::remove_all(final);
    fs::rename(fresh, final);
}

}  // namespace

void writeSite(const Catalogue& catalogue, const fs::path& out) {
    const fs::path site = out / "site.new";
    const fs::path nginx = out / "nginx.new";
    try {
        fs::create_directories(out);
        fs::remove_all(site);
        fs::remove_all(nginx);
        build(catalogue, site, nginx);
        replace(site, out / "site");
        replace(nginx, out / "nginx");
    } catch (const fs::filesystem_error& error) {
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
