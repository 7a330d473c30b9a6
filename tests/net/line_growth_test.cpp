// How much memory readLine goes through for a long line. A line gathered by appending each
// arriving piece to a String (whose text grows to exactly the size needed) copies everything
// read so far once per piece: the bytes allocated, and the time taken, grow with the square of
// the line's length. Gathered in a buffer that doubles, they grow in proportion to it.
#include "core/Socket.h"
#include "tests/net/client.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Counts what this thread allocates while counting is on; other threads (the server's) are not
// counted.
thread_local bool counting = false;
thread_local std::size_t allocated = 0;

void* allocateOrNull(std::size_t size) noexcept {
    if (counting) {
        allocated += size;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate(std::size_t size) {
    if (void* memory = allocateOrNull(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

// Every form that a plain delete may free (ACE allocates with the nothrow ones) comes from here.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using fenwix_test::Reply;
using fenwix_test::ScriptedServer;

TEST(SocketReadLineGrowth, AllocatesInProportionToTheLine) {
    const std::size_t length = 1 << 20;
    ScriptedServer server({Reply::bytes(std::string(length, 'q') + "\r\n").withoutReading()});
    net_test::Client client(server);

    allocated = 0;
    counting = true;
    const core::String line = client.in().readLine();
    counting = false;

    EXPECT_EQ(line.length(), length);
    EXPECT_LT(allocated, 8 * length) << "bytes allocated for a line of " << length;
}

}  // namespace
