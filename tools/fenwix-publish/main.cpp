// fenwix-publish: the publisher's side of the update service. Reads the catalogue a publisher
// keeps by hand and writes the static site games are answered from (docs/publishing.md).
//
// Exit status: 0 published; 2 a catalogue that cannot be published or a site that cannot be
// written (what out held before is kept).
#include "Catalogue.h"
#include "Site.h"

#include <iostream>
#include <stdexcept>

namespace {

constexpr int kFailed = 2;

const char* const kUsage = "usage: fenwix-publish CATALOGUE OUT\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << kUsage;
        return kFailed;
    }
    try {
        const publish::Catalogue catalogue = publish::readCatalogue(argv[1]);
        publish::writeSite(catalogue, argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "fenwix-publish: " << error.what() << '\n';
        return kFailed;
    }
    return 0;
}
