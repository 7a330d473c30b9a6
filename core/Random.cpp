/*
 * Derives ints, longs, floats, booleans and bytes from next, which advances seed_ and hands out
 * its top bits. The number and order of draws are therefore part of each result: changing either
 * shifts what a given seed yields afterwards.
 */
#include "core/Random.h"

#include <ace/OS_NS_sys_time.h>
#include <ace/Time_Value.h>

namespace core {

Random::Random() : Random(currentTimeMillis()) {}

Random::Random(std::int64_t seed)
    : seed_(0), multiplier_(0x5DEECE66DLL), addend_(11), mask_((std::int64_t{1} << 48) - 1) {
    setSeed(seed);
}

void Random::setSeed(std::int64_t seed) {
    // The mask drops everything above bit 47, so seeds that differ only there give the same
    // sequence.
    seed_ = (seed ^ multiplier_) & mask_;
}

std::int32_t Random::next(std::int32_t bits) {
    // Unsigned: the product wraps, and only the low 48 bits are kept.
    seed_ = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(seed_) * static_cast<std::uint64_t>(multiplier_) +
         static_cast<std::uint64_t>(addend_)) &
        static_cast<std::uint64_t>(mask_));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seed_ >> (48 - bits)));
}

std::int32_t Random::nextInt() {
    return next(32);
}

std::int32_t Random::nextInt(std::int32_t n) {
    // A negative bound has no uniform answer, and its rejection loop might never end.
    if (n < 0) {
        return 0;
    }
    // True for powers of two and for 0. The product keeps the draw's top bits: n = 8 amounts to a
    // shift by 28, leaving 3 of 31 bits.
    if ((n & -n) == n) {
        return static_cast<std::int32_t>((std::int64_t{n} * next(31)) >> 31);
    }
    std::int32_t bits;
    std::int32_t val;
    // Draws from the last, incomplete group of n values are rejected, as they would favour small
    // results. For n = 3, bits = 2147483646 gives val 0, and adding 2 passes the 32-bit maximum
    // and turns negative, so it draws again.
    do {
        bits = next(31);
        val = bits % n;
    } while (static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) -
                                       static_cast<std::uint32_t>(val) +
                                       static_cast<std::uint32_t>(n - 1)) < 0);
    return val;
}

std::int64_t Random::nextLong() {
    // Two statements fix the order of the draws. low is signed, so a negative one takes 1 from the
    // upper half.
    const std::int64_t high = next(32);
    const std::int64_t low = next(32);
    return high * (std::int64_t{1} << 32) + low;
}

bool Random::nextBoolean() {
    return next(1) != 0;
}

float Random::nextFloat() {
    return static_cast<float>(next(24)) / static_cast<float>(1 << 24);
}

double Random::nextDouble() {
    // 26 and 27 bits make the 53 that a double holds exactly, so the quotient stays below 1.
    const std::int64_t high = next(26);
    const std::int64_t low = next(27);
    return static_cast<double>((high << 27) + low) / static_cast<double>(std::int64_t{1} << 53);
}

void Random::nextBytes(std::uint8_t* buffer, std::int32_t length) {
    std::uint32_t r = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        // A fresh draw every fourth byte; a length of 5 takes two draws and drops the rest of the
        // second.
        r = i % 4 == 0 ? static_cast<std::uint32_t>(next(32)) : r >> 8;
        buffer[i] = static_cast<std::uint8_t>(r);
    }
}

std::int64_t Random::currentTimeMillis() {
    const ACE_Time_Value now = ACE_OS::gettimeofday();
    const std::uint32_t ms = static_cast<std::uint32_t>(now.sec()) * 1000u +
                             static_cast<std::uint32_t>(now.usec() / 1000);
    return std::int64_t{ms};
}

}  // namespace core
