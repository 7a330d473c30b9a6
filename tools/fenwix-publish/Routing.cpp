#include "Routing.h"

#include <cstdio>

namespace publish {
namespace {

// A regular expression for text (digits and dots only) in any of the forms a client may send
// it: each character as itself or percent-encoded, with either case of hexadecimal digit.
std::string anyEncoding(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
        pattern += "(?:";
        pattern += c == '.' ? std::string("\\.") : std::string(1, c);
        pattern += "|%" + std::string(1, hex[0]) + "[" + hex[1];
        if (hex[1] >= 'A' && hex[1] <= 'F') {
            pattern += static_cast<char>(hex[1] - 'A' + 'a');
        }
        pattern += "])";
    }
    return pattern;
}

}  // namespace

std::string answerFile(const GameSet& gameSet, const std::string& version) {
    return std::to_string(gameSet.id) + "/" + version + ".txt";
}

std::string olderAnswerFile(const GameSet& gameSet) {
    return std::to_string(gameSet.id) + "/older.txt";
}

std::string nginxMaps(const Catalogue& catalogue) {
    std::string text =
        "# Written by fenwix-publish: the update answers' routing, for nginx's http block.\n"
        "map $arg_g $fenwix_set {\n"
        "    default \"\";\n";
    for (const auto& [id, gameSet] : catalogue.gameSets) {
        text +=
            "    \"~^" + anyEncoding(std::to_string(id)) + "$\" \"" + std::to_string(id) + "\";\n";
    }
    // nginx tries the expressions in this order: the known versions, then the game set alone.
    text +=
        "}\n"
        "map \"$fenwix_set:$arg_v\" $fenwix_answer {\n"
        "    default \"\";\n";
    for (const auto& [id, gameSet] : catalogue.gameSets) {
        const std::string prefix = "    \"~^" + std::to_string(id) + ":";
        text += prefix + anyEncoding(gameSet.latest) + "$\" \"" +
                answerFile(gameSet, gameSet.latest) + "\";\n";
        for (const std::string& version : gameSet.released) {
            text +=
                prefix + anyEncoding(version) + "$\" \"" + answerFile(gameSet, version) + "\";\n";
        }
        text += prefix + "\" \"" + olderAnswerFile(gameSet) + "\";\n";
    }
    return text + "}\n";
}

std::string nginxLocation(const Catalogue& catalogue) {
    return "# Written by fenwix-publish: the update servlet, for the server block whose root is "
           "the site.\n"
           "location = " +
           catalogue.servlet +
           " {\n"
           "    default_type text/plain;\n"
           "    if ($fenwix_answer = \"\") {\n"
           "        return 404;\n"
           "    }\n"
           "    try_files /answers/$fenwix_answer =404;\n"
           "}\n";
}

}  // namespace publish
