// A PNG file of one opaque colour, written with zlib alone, for tests that hand the library a
// picture to load on either system.
#ifndef FENWIX_TESTS_SUPPORT_SOLID_PNG_H
#define FENWIX_TESTS_SUPPORT_SOLID_PNG_H

#include <cstdint>
#include <string>

namespace fenwix_test {

// Writes a width x height picture of colour rgb (0xRRGGBB), 8 bits a channel, no alpha; throws
// std::runtime_error when the file cannot be written.
void writeSolidPng(const std::string& path, int width, int height, std::uint32_t rgb);

}  // namespace fenwix_test

#endif
