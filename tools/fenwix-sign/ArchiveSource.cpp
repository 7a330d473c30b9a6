/*
 * Finds the size and SHA-256 of an ad archive, either by downloading it or by reading a local
 * copy. archiveFacts chooses: with an empty root it asks the server, otherwise it maps the URL's
 * path to a file below root. Both ways feed the bytes through a digest piece by piece, and a
 * failure comes back as text in error instead of an exception.
 */
#include "ArchiveSource.h"

#include "net/Body.h"
#include "net/Exchange.h"
#include "net/Http.h"
#include "net/Limits.h"

#include <fstream>
#include <vector>

namespace fenwix_sign {
namespace {

// The URL's path without its query, when it names a file below the root: no ".." part.
bool localPath(const std::string& url, const std::string& root, std::string* path) {
    net::Url parts;
    if (!net::urlSplit(url.c_str(), &parts)) {
        return false;
    }
    std::string inside(parts.path.c_str(), parts.path.length());
    inside = inside.substr(0, inside.find('?'));
    // The added slashes also catch a ".." at the start or end, while a name such as "a..b" passes.
    if (("/" + inside + "/").find("/../") != std::string::npos) {
        return false;
    }
    *path = root + inside;
    return true;
}

ArchiveFacts fromServer(const std::string& url) {
    ArchiveFacts facts;
    facts.where = url;
    net::Url parts;
    if (!net::urlSplit(url.c_str(), &parts)) {
        facts.error = "not an http:// address: " + url;
        return facts;
    }
    net::Exchange exchange;
    net::ResponseHead head;
    if (const net::Exchange::Got got = exchange.get(parts, &head);
        got != net::Exchange::Got::head) {
        facts.error =
            (got == net::Exchange::Got::noConnection ? "cannot connect to " : "no answer from ") +
            url;
        return facts;
    }
    const std::string status(head.statusLine.c_str(), head.statusLine.length());
    if (status.find(" 200") == std::string::npos) {
        facts.error = url + " answered \"" + status + "\"";
        return facts;
    }
    // The length is checked before the body is read, so an oversized archive is not downloaded.
    if (head.contentLength <= 0 || head.contentLength > net::kMaxArchiveBytes) {
        facts.error = url + " announces no length a game would take (1 byte to 256 MiB)";
        return facts;
    }
    ads::ArchiveDigest digest;
    if (!net::checkBody(exchange.input(), head.contentLength, digest)) {
        facts.error = url + " ended before its announced length";
        return facts;
    }
    // Set only once the whole body has been digested.
    facts.reached = true;
    facts.size = digest.size();
    facts.sha256 = digest.finish();
    return facts;
}

}  // namespace

ArchiveFacts archiveFileFacts(const std::string& path) {
    ArchiveFacts facts;
    facts.where = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        facts.error = "cannot read " + path;
        return facts;
    }
    ads::ArchiveDigest digest;
    std::vector<char> piece(256 * 1024);
    // The last read usually comes up short and fails, yet its bytes count: a 300 KiB file gives
    // 256 KiB, then 44 KiB through gcount.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        digest.add(piece.data(), static_cast<int>(in.gcount()));
    }
    // A read error ends the loop as well; only eof shows that the digest covers the whole file.
    if (!in.eof()) {
        facts.error = "cannot read " + path + " to its end";
        return facts;
    }
    facts.reached = true;
    facts.size = digest.size();
    facts.sha256 = digest.finish();
    return facts;
}

ArchiveFacts archiveFacts(const std::string& url, const std::string& root) {
    if (root.empty()) {
        return fromServer(url);
    }
    std::string path;
    if (!localPath(url, root, &path)) {
        ArchiveFacts facts;
        facts.where = url;
        facts.error = "the address names no file below " + root + ": " + url;
        return facts;
    }
    return archiveFileFacts(path);
}

}  // namespace fenwix_sign
