// An announced archive's length and SHA-256, from the publisher's own copy of the site (a folder
// that the archive's URL path names a file in) or else over HTTP from where the answer says it is.
#ifndef FENWIX_TOOLS_SIGN_ARCHIVE_SOURCE_H
#define FENWIX_TOOLS_SIGN_ARCHIVE_SOURCE_H

#include "ads/ArchiveDigest.h"

#include <cstdint>
#include <string>

namespace fenwix_sign {

struct ArchiveFacts {
    // False when the archive could not be read whole; error says why.
    bool reached = false;
    std::string error;
    // The file read, or the URL fetched.
    std::string where;
    std::int64_t size = 0;
    ads::Sha256 sha256{};
};

// The archive at path.
ArchiveFacts archiveFileFacts(const std::string& path);

// root empty: fetched from url.
ArchiveFacts archiveFacts(const std::string& url, const std::string& root);

}  // namespace fenwix_sign

#endif
