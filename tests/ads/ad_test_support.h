// What the ad tests share: zip archives written byte by byte, and a fixture that gives each test
// its own store, a sandbox folder holding the ad folder, empty catalogues and the other settings at
// their defaults.
#ifndef FENWIX_TESTS_ADS_AD_TEST_SUPPORT_H
#define FENWIX_TESTS_ADS_AD_TEST_SUPPORT_H

#include "ads/AdRecord.h"
#include "ads/Catalogues.h"
#include "core/Hashtable.h"
#include "core/Object.h"
#include "core/String.h"
#include "core/Vector.h"
#include "settings/Settings.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/SharedStateReset.h"
#include "tests/support/TableKeys.h"
#include "tests/support/TempRegistry.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fenwix_test {

// ---- Archives written byte by byte ----

constexpr std::uint64_t kActualSize = ~std::uint64_t{0};

// One entry of a hand-made archive, stored uncompressed.
struct ZipEntry {
    std::string name;
    std::string data;
    // The uncompressed size the archive declares: by default the size of data. From 0xFFFFFFFF
    // on, the entry is written in the zip64 form.
    std::uint64_t declaredSize = kActualSize;
    // When set, the entry is this many zero bytes, deflated (a few bytes for each MiB), in
    // place of data.
    std::uint64_t zeros = 0;
};

inline std::uint32_t crc32Of(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline void putLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// A raw deflate stream of `count` zero bytes and its CRC. One MiB of zeros is deflated once and
// flushed so that it neither needs nor leaves history; copies of it then follow each other, and
// a last empty block ends the stream.
struct Deflated {
    std::string stream;
    std::uint32_t crc;
};

inline Deflated deflatedZeros(std::uint64_t count) {
    constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
    const auto chunkOf = [](std::uint64_t size) {
        const std::string zeros(size, '\0');
        std::string out(deflateBound(nullptr, static_cast<uLong>(size)) + 64, '\0');
        z_stream z{};
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(size);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    };
    const auto crcOf = [](std::uint64_t size) {
        const std::string zeros(size, '\0');
        return crc32(0L, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(size));
    };
    Deflated result{"", 0};
    uLong crc = crc32(0L, Z_NULL, 0);
    const std::string chunk = chunkOf(kChunk);
    const uLong chunkCrc = crcOf(kChunk);
    for (std::uint64_t i = 0; i < count / kChunk; ++i) {
        result.stream += chunk;
        crc = crc32_combine(crc, chunkCrc, static_cast<z_off_t>(kChunk));
    }
    if (const std::uint64_t rest = count % kChunk; rest > 0) {
        result.stream += chunkOf(rest);
        crc = crc32_combine(crc, crcOf(rest), static_cast<z_off_t>(rest));
    }
    result.stream += std::string("\x03\x00", 2);
    result.crc = static_cast<std::uint32_t>(crc);
    return result;
}

// A zip archive of the entries in this order, each with its local header, then the central
// directory and its end record.
inline std::string zipBytes(const std::vector<ZipEntry>& entries) {
    std::string archive;
    std::string directory;
    for (const ZipEntry& given : entries) {
        ZipEntry entry = given;
        std::uint32_t crc = crc32Of(entry.data);
        if (entry.zeros > 0) {
            Deflated deflated = deflatedZeros(entry.zeros);
            entry.data = std::move(deflated.stream);
            crc = deflated.crc;
            if (entry.declaredSize == kActualSize) {
                entry.declaredSize = entry.zeros;
            }
        }
        const std::uint64_t size =
            entry.declaredSize == kActualSize ? entry.data.size() : entry.declaredSize;
        const bool zip64 = size >= 0xFFFFFFFFu;
        std::string extra;
        if (zip64) {
            putLittleEndian(extra, 0x0001, 2);
            putLittleEndian(extra, 16, 2);
            putLittleEndian(extra, size, 8);
            putLittleEndian(extra, entry.data.size(), 8);
        }
        // From "version needed" to the extra field's length: the same in both headers.
        std::string common;
        putLittleEndian(common, zip64 ? 45 : 20, 2);
        putLittleEndian(common, 0, 2);                        // flags
        putLittleEndian(common, entry.zeros > 0 ? 8 : 0, 2);  // deflated or stored
        putLittleEndian(common, 0, 2);                        // time
        putLittleEndian(common, 0x21, 2);                     // 1 January 1980
        putLittleEndian(common, crc, 4);
        putLittleEndian(common, zip64 ? 0xFFFFFFFFu : entry.data.size(), 4);
        putLittleEndian(common, zip64 ? 0xFFFFFFFFu : size, 4);
        putLittleEndian(common, entry.name.size(), 2);
        putLittleEndian(common, extra.size(), 2);

        const std::uint64_t offset = archive.size();
        putLittleEndian(archive, 0x04034b50, 4);
        archive += common + entry.name + extra + entry.data;

        putLittleEndian(directory, 0x02014b50, 4);
        putLittleEndian(directory, 20, 2);  // made by
        directory += common;
        putLittleEndian(directory, 0, 2);  // comment length
        putLittleEndian(directory, 0, 2);  // disk
        putLittleEndian(directory, 0, 2);  // internal attributes
        putLittleEndian(directory, 0, 4);  // external attributes
        putLittleEndian(directory, offset, 4);
        directory += entry.name + extra;
    }
    const std::uint64_t directoryOffset = archive.size();
    archive += directory;
    putLittleEndian(archive, 0x06054b50, 4);
    putLittleEndian(archive, 0, 2);
    putLittleEndian(archive, 0, 2);
    // From 0xFFFF entries on the count says only "many", and readers walk the directory.
    putLittleEndian(archive, std::min<std::size_t>(entries.size(), 0xFFFF), 2);
    putLittleEndian(archive, std::min<std::size_t>(entries.size(), 0xFFFF), 2);
    putLittleEndian(archive, directory.size(), 4);
    putLittleEndian(archive, directoryOffset, 4);
    putLittleEndian(archive, 0, 2);
    return archive;
}

// ---- Files ----

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.flush()) << path;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether anything is at path, a dangling link included.
inline bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() !=
           std::filesystem::file_type::not_found;
}

// Everything below folder, relative to it and sorted: folders end with "/", links with "@"
// (links are not followed).
inline std::vector<std::string> treeOf(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string name = entry.path().lexically_relative(folder).generic_string();
        if (entry.is_symlink()) {
            name += "@";
        } else if (entry.is_directory()) {
            name += "/";
        }
        found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// An HTTP answer that hands out archive whole.
inline Reply archiveReply(const std::string& archive) {
    return Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(archive.size()) +
                        "\r\n\r\n" + archive);
}

// ---- Counted objects ----

struct ReleaseObject {
    void operator()(core::Object* object) const { core::releaseAndDelete(object); }
};
template <class T>
using Counted = std::unique_ptr<T, ReleaseObject>;

inline Counted<ads::AdRecord> newAd(int id, const std::string& url,
                                    const std::string& gameIds = "1 2") {
    Counted<ads::AdRecord> ad(new ads::AdRecord(id));
    ad->setFilenameURL(url);
    ad->setGameIDs(gameIds);
    return ad;
}

// What the update check hands to the synchronisation.
struct Announced {
    int id;
    std::string url;
    std::string gameIds;
};

inline Counted<core::Vector> announcement(std::initializer_list<Announced> ads) {
    Counted<core::Vector> list(new core::Vector);
    for (const Announced& ad : ads) {
        list->add(newAd(ad.id, ad.url, ad.gameIds).get());
    }
    return list;
}

// The catalogue's record under key, or null; the table keeps its own reference.
inline Counted<ads::AdRecord> catalogued(const std::string& key) {
    return Counted<ads::AdRecord>(static_cast<ads::AdRecord*>(ads::adRecords().get(key.c_str())));
}

// The catalogue's keys, sorted as text.
inline std::vector<std::string> catalogueKeys() {
    return sortedKeys(ads::adRecords());
}

// ---- The fixture ----

const std::string kAdsKey = "SOFTWARE\\Orvak\\ads";

// A store of its own, a sandbox folder with adDir = <sandbox>/ads in it, the other settings at
// their defaults and empty catalogues; afterwards all of them are put back to their defaults.
class AdFolderTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        sandbox_ = dir_ + "/sandbox";
        std::filesystem::create_directories(sandbox_ + "/ads");
        settings::current.adDir = sandbox_ + "/ads";
    }

    static std::string adFolder(int id) {
        return settings::current.adDir + "/" + std::to_string(id);
    }

    // Ad id as the catalogue holds a present ad: its key, its folder with a page, its entry.
    static void storePresentAd(int id, const std::string& url, const std::string& gameIds) {
        const Counted<ads::AdRecord> ad = newAd(id, url, gameIds);
        ad->writeToRegistry();
        writeFile(adFolder(id) + "/index.html", "ad " + std::to_string(id));
        writeFile(adFolder(id) + "/img/logo.gif", "GIF89a");
        ads::adRecords().put(std::to_string(id).c_str(), ad.get());
    }

    std::string sandbox_;
};

}  // namespace fenwix_test

#endif
