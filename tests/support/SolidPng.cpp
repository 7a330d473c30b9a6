#include "tests/support/SolidPng.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace fenwix_test {

namespace {

void putBigEndian(std::vector<unsigned char>* out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(static_cast<unsigned char>(value >> shift));
    }
}

// Length, type, data and the CRC of type and data.
void putChunk(std::vector<unsigned char>* file, const char (&type)[5],
              const std::vector<unsigned char>& data) {
    putBigEndian(file, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = file->size();
    file->insert(file->end(), type, type + 4);
    file->insert(file->end(), data.begin(), data.end());
    putBigEndian(file, static_cast<std::uint32_t>(crc32(0, file->data() + typeAt,
                                                        static_cast<uInt>(file->size() - typeAt))));
}

}  // namespace

void writeSolidPng(const std::string& path, int width, int height, std::uint32_t rgb) {
    std::vector<unsigned char> header;
    putBigEndian(&header, static_cast<std::uint32_t>(width));
    putBigEndian(&header, static_cast<std::uint32_t>(height));
    // 8 bits a channel, colour without alpha, the only compression, filter and no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    // Each row is its filter byte (none) and then red, green and blue of every pixel.
    std::vector<unsigned char> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            rows.insert(rows.end(),
                        {static_cast<unsigned char>(rgb >> 16),
                         static_cast<unsigned char>(rgb >> 8), static_cast<unsigned char>(rgb)});
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size())) !=
        Z_OK) {
        throw std::runtime_error("cannot compress the picture for " + path);
    }
    packed.resize(packedSize);
    std::vector<unsigned char> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(&file, "IHDR", header);
    putChunk(&file, "IDAT", packed);
    putChunk(&file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace fenwix_test
