/*
 * Checks how the exception classes hold their message text, which handlers receive each class, and
 * what a copy takes over from its source. The message tests compare pointers and read reference
 * counts, so sharing shows as one address with a count per holder. The handler tests feed a table
 * of throwing functions through one nested try block and compare the outcome with the table's
 * flags. The last part runs one copy test over four classes, built by a small factory template.
 */
#include "core/Exception.h"

#include "tests/support/ReferenceCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using testsupport::countOf;

// The message is shared by reference count, so the tests may count on it like any holder.
core::String* messageOf(const core::IOException& e) {
    // The pointer is borrowed and adds nothing to the count, so it may be used only while some
    // exception still holds the message.
    return const_cast<core::String*>(e.message());
}

TEST(IOExceptionMessage, KeepsItsOwnCopyOfTheText) {
    core::String text("x");
    core::IOException e(text);

    ASSERT_NE(e.message(), nullptr);
    EXPECT_NE(e.message(), &text);
    EXPECT_STREQ(e.message()->c_str(), "x");
    EXPECT_EQ(countOf(*messageOf(e)), 1);
}

TEST(IOExceptionMessage, WithoutTextThereIsNoMessage) {
    core::IOException e;
    core::IOException copy(e);
    EXPECT_EQ(e.message(), nullptr);
    EXPECT_EQ(copy.message(), nullptr);
}

// Three holders of one message, let go of in every order: the text must stay readable until the
// last goes, and only the last may free it (the sanitizer build reports a double free or a leak;
// a message deleted while still counted would write the leak line).
TEST(IOExceptionMessage, CopiesShareTheMessageAndTheLastOneFreesIt) {
    // Must start in ascending order: next_permutation returns false once it wraps round to that
    // order, so all six orders run.
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE("destroyed in order " + std::to_string(order[0]) + std::to_string(order[1]) +
                     std::to_string(order[2]));
        // optional lets reset() destroy each holder at a chosen moment. Order 2, 0, 1, for
        // example, takes the count from 3 to 2 to 1 and leaves the middle copy as the last reader.
        std::array<std::optional<core::IOException>, 3> holders;
        holders[0].emplace("x");
        holders[1].emplace(*holders[0]);
        holders[2].emplace(*holders[1]);

        core::String* message = messageOf(*holders[0]);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(messageOf(*holders[1]), message);
        EXPECT_EQ(messageOf(*holders[2]), message);
        EXPECT_EQ(countOf(*message), 3);

        testing::internal::CaptureStderr();
        holders[order[0]].reset();
        EXPECT_EQ(countOf(*message), 2);
        holders[order[1]].reset();
        EXPECT_EQ(countOf(*message), 1);
        EXPECT_STREQ(message->c_str(), "x");
        holders[order[2]].reset();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(IOExceptionMessage, AssignmentSharesTheSourcesMessageAndDropsItsOwn) {
    core::IOException target("old");
    // Keeps the old message alive after target lets go: its count falls from 2 to 1, and reading
    // it through old stays valid.
    core::IOException keeper(target);
    core::IOException source("new");
    core::String* old = messageOf(target);

    target = source;
    EXPECT_EQ(messageOf(target), messageOf(source));
    EXPECT_EQ(countOf(*messageOf(source)), 2);
    EXPECT_EQ(countOf(*old), 1);

    // Self-assignment must leave the count at 2, one each for target and source.
    const core::IOException& same = target;
    target = same;
    EXPECT_STREQ(target.message()->c_str(), "new");
    EXPECT_EQ(countOf(*messageOf(source)), 2);

    target = core::IOException();
    EXPECT_EQ(target.message(), nullptr);
    EXPECT_EQ(countOf(*messageOf(source)), 1);
}

// One throwing function and the handlers expected to receive it; a flag is true for the class
// itself and for its bases.
struct ThrowCase {
    const char* name;
    void (*raise)();
    bool isIOException;
    bool isInterruptedIOException;
    bool isEOFException;
};

// EOFException is not an IOException here, so a handler for the latter misses it, while
// InterruptedIOException matches both its own handler and IOException's.
const ThrowCase kThrowCases[] = {
    {"Exception", [] { throw core::Exception(); }, false, false, false},
    {"IOException", [] { throw core::IOException("Unable to connect"); }, true, false, false},
    {"EOFException", [] { throw core::EOFException(); }, false, false, true},
    {"InterruptedIOException", [] { throw core::InterruptedIOException(0); }, true, true, false},
};

// Whether a handler for Handler, and not one further out, receives what raise throws.
template <class Handler>
bool caughtAs(void (*raise)()) {
    try {
        try {
            raise();
        } catch (const Handler&) {
            return true;
        }
    } catch (...) {
        // Swallows whatever the inner handler let through, so a mismatch becomes a false result
        // instead of ending the test.
        return false;
    }
    // Reached only when raise returns without throwing.
    return false;
}

class ExceptionHandlers : public testing::TestWithParam<ThrowCase> {};

TEST_P(ExceptionHandlers, RootHandlersCatchEveryClassSilently) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(caughtAs<core::Exception>(GetParam().raise));
    EXPECT_TRUE(caughtAs<core::Object>(GetParam().raise));
    EXPECT_TRUE(caughtAs<core::MemTracer>(GetParam().raise));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_P(ExceptionHandlers, SpecificHandlersCatchOnlyTheirFamily) {
    EXPECT_EQ(caughtAs<core::IOException>(GetParam().raise), GetParam().isIOException);
    EXPECT_EQ(caughtAs<core::InterruptedIOException>(GetParam().raise),
              GetParam().isInterruptedIOException);
    EXPECT_EQ(caughtAs<core::EOFException>(GetParam().raise), GetParam().isEOFException);
}

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Thrown, ExceptionHandlers, testing::ValuesIn(kThrowCases),
                         [](const testing::TestParamInfo<ThrowCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(InterruptedIOException, CaughtAsIOExceptionHasNoMessageAndKeepsItsByteCount) {
    for (std::int32_t bytes : {0, 17}) {
        SCOPED_TRACE(bytes);
        try {
            throw core::InterruptedIOException(bytes);
        } catch (const core::IOException& e) {
            EXPECT_EQ(e.message(), nullptr);
            // The cast succeeds because the exception is caught by reference; catching by value
            // would slice it to an IOException and lose the byte count.
            const auto* interrupted = dynamic_cast<const core::InterruptedIOException*>(&e);
            ASSERT_NE(interrupted, nullptr);
            const core::InterruptedIOException copy(*interrupted);
            EXPECT_EQ(copy.bytesTransferred(), bytes);
            EXPECT_EQ(copy.message(), nullptr);
        }
    }
}

// Default-constructs the exception; the specialisations supply a message or a byte count, so those
// copies carry data too.
template <class T>
struct Make {
    static T exception() { return T(); }
};
template <>
struct Make<core::IOException> {
    static core::IOException exception() { return core::IOException("x"); }
};
template <>
struct Make<core::InterruptedIOException> {
    static core::InterruptedIOException exception() { return core::InterruptedIOException(3); }
};

template <class T>
class ExceptionCopy : public testing::Test {};

using ExceptionClasses = testing::Types<core::Exception, core::IOException, core::EOFException,
                                        core::InterruptedIOException>;
TYPED_TEST_SUITE(ExceptionCopy, ExceptionClasses);

// The count belongs to the object, not its value: two addRef calls raise the source from 1 to 3,
// yet its copy starts at 1.
TYPED_TEST(ExceptionCopy, CopyStartsWithCountOneWhateverTheSourceHolds) {
    TypeParam source = Make<TypeParam>::exception();
    source.addRef();
    source.addRef();

    TypeParam copy(source);
    EXPECT_EQ(countOf(copy), 1);
    EXPECT_EQ(countOf(source), 3);

    // Undoes both addRef calls, so the local object is back at count 1 when its scope ends.
    source.release();
    source.release();
}

}  // namespace
