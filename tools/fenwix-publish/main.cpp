// fenwix-publish: the publisher's side of the update service. Reads the catalogue a publisher
// keeps by hand and writes the static site games are answered from (docs/publishing.md).
//
// Exit status: 0 published; 2 a catalogue that cannot be published or a site that cannot be
// written (what out held before is kept).
#include "Catalogue.h"
#include "Site.h"

#include <iostream>
#include <stdexcept>
#include <string>

namespace {

constexpr int kFailed = 2;

const char* const kUsage =
    "usage: fenwix-publish [--base URL] CATALOGUE OUT\n"
    "--base URL: the site's address in place of the catalogue's base\n";

}  // namespace

int main(int argc, char** argv) {
    std::string base;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--base") {
        base = argv[2];
        first = 3;
    } else if (argc != 3) {
        std::cerr << kUsage;
        return kFailed;
    }
    try {
        const publish::Catalogue catalogue = publish::readCatalogue(argv[first], base);
        publish::writeSite(catalogue, argv[first + 1]);
    } catch (const std::exception& error) {
        std::cerr << "fenwix-publish: " << error.what() << '\n';
        return kFailed;
    }
    return 0;
}
