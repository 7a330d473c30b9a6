#include "core/Random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A model of the generator written from its definition: a 48-bit linear congruential state
// (multiplier 0x5DEECE66D, addend 11), scrambled with the multiplier when seeded, whose top bits
// are handed out. Expected values come from here, never from the class under test.
class Model {
public:
    explicit Model(std::int64_t seed)
        : state_((static_cast<std::uint64_t>(seed) ^ kMultiplier) % kModulus) {}

    std::int32_t next(int bits) {
        state_ = (state_ * kMultiplier + 11) % kModulus;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(state_ >> (48 - bits)));
    }

    std::int32_t bounded(std::int32_t n) {
        if ((n & -n) == n) {
            return static_cast<std::int32_t>((std::int64_t{n} * next(31)) >> 31);
        }
        // A draw is thrown away when the last, partial run of n values it falls into would
        // reach past 2^31 - 1.
        for (;;) {
            const std::int32_t bits = next(31);
            const std::int32_t val = bits % n;
            if (std::int64_t{bits} - val + (n - 1) <= std::numeric_limits<std::int32_t>::max()) {
                return val;
            }
        }
    }

    std::int64_t nextLong() {
        const std::uint64_t high = static_cast<std::uint64_t>(std::int64_t{next(32)});
        const std::uint64_t low = static_cast<std::uint64_t>(std::int64_t{next(32)});
        return static_cast<std::int64_t>((high << 32) + low);
    }

    float nextFloat() { return std::ldexp(static_cast<float>(next(24)), -24); }

    double nextDouble() {
        const std::int64_t high = next(26);
        const std::int64_t low = next(27);
        return std::ldexp(static_cast<double>(high * (std::int64_t{1} << 27) + low), -53);
    }

private:
    static constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
    static constexpr std::uint64_t kModulus = std::uint64_t{1} << 48;
    std::uint64_t state_;
};

// Values of the well-known sequences for these derivations, worked out apart from both the
// model and the class.
TEST(RandomKnownValues, NextInt) {
    core::Random zero(0);
    EXPECT_EQ(zero.nextInt(), -1155484576);
    EXPECT_EQ(zero.nextInt(), -723955400);
    EXPECT_EQ(zero.nextInt(), 1033096058);

    core::Random fortyTwo(42);
    EXPECT_EQ(fortyTwo.nextInt(), -1170105035);
    EXPECT_EQ(fortyTwo.nextInt(), 234785527);
    EXPECT_EQ(fortyTwo.nextInt(), -1360544799);
}

TEST(RandomKnownValues, BoundedNextInt) {
    core::Random hundred(42);
    for (std::int32_t expected : {30, 63, 48, 84, 70}) {
        EXPECT_EQ(hundred.nextInt(100), expected);
    }
    core::Random sixteen(42);
    for (std::int32_t expected : {11, 0, 10, 0, 4}) {
        EXPECT_EQ(sixteen.nextInt(16), expected);
    }
    // With this bound about half of all draws are thrown away; from seed 0 the first two are.
    core::Random rejecting(0);
    EXPECT_EQ(rejecting.nextInt((1 << 30) + 1), 516548029);
    EXPECT_EQ(rejecting.nextInt(), -1690734402);
}

// 0 passes the power-of-two test like 1 does: it takes one draw and scales it to 0.
TEST(RandomKnownValues, ZeroBoundStillTakesADraw) {
    core::Random random(0);
    EXPECT_EQ(random.nextInt(0), 0);
    EXPECT_EQ(random.nextInt(), -723955400);
}

TEST(RandomKnownValues, NextLongFloatDoubleBoolean) {
    core::Random longs(0);
    EXPECT_EQ(longs.nextLong(), INT64_C(-4962768465676381896));
    EXPECT_EQ(longs.nextLong(), INT64_C(4437113781045784766));

    core::Random floats(0);
    EXPECT_EQ(floats.nextFloat(), 0.7309677600860596f);
    EXPECT_EQ(floats.nextFloat(), 0.8314409852027893f);

    core::Random doubles(0);
    EXPECT_EQ(doubles.nextDouble(), 0.730967787376657);
    EXPECT_EQ(doubles.nextDouble(), 0.24053641567148587);

    core::Random booleans(0);
    for (bool expected : {true, true, false, true, true, false, true, false}) {
        EXPECT_EQ(booleans.nextBoolean(), expected);
    }
}

TEST(RandomKnownValues, FiveBytesTakeFourFromTheFirstDrawLowByteFirst) {
    core::Random random(42);
    std::uint8_t bytes[5] = {};
    random.nextBytes(bytes, 5);
    // The first draw is 0xBA419D35, the second 0x0DFE8AF7.
    const std::uint8_t expected[5] = {0x35, 0x9D, 0x41, 0xBA, 0xF7};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
    }
    EXPECT_EQ(random.nextInt(), -1360544799);
}

// Every derivation, from seeds that reach the sign bit, the upper end and values whose scrambled
// state is 0. Each check ends with one nextInt against the model: a derivation that draws more
// or fewer values than it should shows there.
class RandomAgainstModel : public testing::TestWithParam<std::int64_t> {
protected:
    void expectInStep() { EXPECT_EQ(random_.nextInt(), model_.next(32)); }

    core::Random random_{GetParam()};
    Model model_{GetParam()};
};

TEST_P(RandomAgainstModel, NextInt) {
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(random_.nextInt(), model_.next(32)) << "draw " << i;
    }
}

TEST_P(RandomAgainstModel, BoundedNextIntStaysBelowItsBound) {
    // Powers of two take the top bits of one draw; the others may throw draws away.
    const std::int32_t bounds[] = {
        1,  2,   16,      1 << 30,       3,
        10, 100, 1000003, (1 << 30) + 1, std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t bound : bounds) {
        SCOPED_TRACE(bound);
        for (int i = 0; i < 20; ++i) {
            const std::int32_t value = random_.nextInt(bound);
            ASSERT_EQ(value, model_.bounded(bound)) << "draw " << i;
            ASSERT_GE(value, 0);
            ASSERT_LT(value, bound);
        }
        expectInStep();
    }
}

TEST_P(RandomAgainstModel, PowerOfTwoBoundTakesTheTopBitsOfOneDraw) {
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t draw = static_cast<std::uint32_t>(model_.next(31));
        EXPECT_EQ(random_.nextInt(16), static_cast<std::int32_t>(draw >> 27));
    }
    expectInStep();
}

TEST_P(RandomAgainstModel, BoundOfOneGivesZeroFromOneDraw) {
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(random_.nextInt(1), 0);
        model_.next(31);
    }
    expectInStep();
}

TEST_P(RandomAgainstModel, NextLong) {
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(random_.nextLong(), model_.nextLong());
    }
    expectInStep();
}

TEST_P(RandomAgainstModel, NextBoolean) {
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(random_.nextBoolean(), model_.next(1) != 0);
    }
    expectInStep();
}

TEST_P(RandomAgainstModel, NextFloatIsInTheUnitInterval) {
    for (int i = 0; i < 200; ++i) {
        const float value = random_.nextFloat();
        ASSERT_EQ(value, model_.nextFloat()) << "draw " << i;
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
    expectInStep();
}

TEST_P(RandomAgainstModel, NextDoubleIsInTheUnitInterval) {
    for (int i = 0; i < 200; ++i) {
        const double value = random_.nextDouble();
        ASSERT_EQ(value, model_.nextDouble()) << "draw " << i;
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
    }
    expectInStep();
}

TEST_P(RandomAgainstModel, NextBytesTakesOneDrawPerFourBytes) {
    for (std::int32_t length : {0, 1, 3, 4, 5, 8, 9}) {
        SCOPED_TRACE(length);
        // One guard byte past the end must stay untouched.
        std::vector<std::uint8_t> bytes(length + 1, 0xA5);
        random_.nextBytes(bytes.data(), length);
        std::uint32_t draw = 0;
        for (std::int32_t i = 0; i < length; ++i) {
            draw = i % 4 == 0 ? static_cast<std::uint32_t>(model_.next(32)) : draw >> 8;
            EXPECT_EQ(bytes[i], draw & 0xFF) << "byte " << i;
        }
        EXPECT_EQ(bytes[length], 0xA5);
        expectInStep();
    }
}

TEST_P(RandomAgainstModel, SetSeedRestartsTheSequence) {
    std::vector<std::int32_t> first;
    for (int i = 0; i < 10; ++i) {
        first.push_back(random_.nextInt());
    }
    random_.setSeed(GetParam());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(random_.nextInt(), first[i]) << "draw " << i;
    }

    random_.setSeed(GetParam() + 1);
    Model other(GetParam() + 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(random_.nextInt(), other.next(32)) << "draw " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomAgainstModel,
                         testing::Values(0, 1, 42, -1, INT64_C(123456789012345),
                                         std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max() - 1,
                                         INT64_C(0x5DEECE66D), INT64_C(1) << 48));

std::int64_t wallClockMillisWrapped() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    return static_cast<std::uint32_t>(ms);
}

TEST(RandomClock, CurrentTimeMillisIsTheTimeOfDayWrappedTo32Bits) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::int64_t before = wallClockMillisWrapped();
        const std::int64_t now = core::Random::currentTimeMillis();
        const std::int64_t after = wallClockMillisWrapped();
        if (after < before) {
            continue;  // the 32-bit millisecond count wrapped in between
        }
        EXPECT_GE(now, before);
        EXPECT_LE(now, after);
        return;
    }
    FAIL() << "the millisecond count kept wrapping";
}

TEST(RandomClock, GeneratorsMadeInOneMillisecondAgree) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::int64_t millis = core::Random::currentTimeMillis();
        core::Random first;
        core::Random second;
        if (core::Random::currentTimeMillis() != millis) {
            continue;
        }
        core::Random seeded(millis);
        for (int i = 0; i < 10; ++i) {
            const std::int32_t value = first.nextInt();
            EXPECT_EQ(second.nextInt(), value) << "draw " << i;
            EXPECT_EQ(seeded.nextInt(), value) << "draw " << i;
        }
        return;
    }
    FAIL() << "the clock moved during every attempt";
}

}  // namespace
