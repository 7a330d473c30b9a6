// The 48-bit linear congruential generator of the drand48 family (multiplier 0x5DEECE66D,
// addend 11, modulus 2^48) with the usual derivations of ints, longs, floats and bytes. The same
// seed gives the same sequence here as in any other implementation of these derivations.
//
// Concurrency: none; one generator belongs to one thread.
#ifndef FENWIX_CORE_RANDOM_H
#define FENWIX_CORE_RANDOM_H

#include "core/Object.h"

#include <cstdint>

namespace core {

class Random : public Object {
public:
    // Seeded from currentTimeMillis(): two generators made in the same millisecond agree.
    Random();
    explicit Random(std::int64_t seed);

    virtual void setSeed(std::int64_t seed);
    // Each group of four bytes comes from one next(32), least significant byte first.
    virtual void nextBytes(std::uint8_t* buffer, std::int32_t length);
    // Uniform in [0, n). 0 for n = 0 (which still takes one draw) and, without a draw, for a
    // negative n.
    virtual std::int32_t nextInt(std::int32_t n);
    virtual std::int32_t nextInt();
    virtual std::int64_t nextLong();
    virtual bool nextBoolean();
    virtual float nextFloat();
    virtual double nextDouble();
    // Advances the state and returns its top bits bits (1 to 32) as a signed value.
    virtual std::int32_t next(std::int32_t bits);

    // The time of day in milliseconds, wrapped to 32 bits and zero-extended.
    static std::int64_t currentTimeMillis();

private:
    std::int64_t seed_;
    const std::int64_t multiplier_;
    const std::int64_t addend_;
    const std::int64_t mask_;
};

}  // namespace core

#endif
