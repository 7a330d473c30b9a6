// Running a step of a test in a process whose address space is capped a little above what it
// already uses, so that a step that takes memory on a peer's word fails instead of getting it.
// Use it as the statement of EXPECT_EXIT(..., testing::ExitedWithCode(0), "").
#ifndef FENWIX_TESTS_SUPPORT_CAPPED_MEMORY_H
#define FENWIX_TESTS_SUPPORT_CAPPED_MEMORY_H

#include <cstddef>
#include <functional>

namespace fenwix_test {

// The sanitizer's allocator reserves far more address space than any cap leaves and ends the
// process itself when memory runs out, so a capped step means nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCapMeaningless = true;
#else
constexpr bool kCapMeaningless = false;
#endif

constexpr std::size_t kCapHeadroomBytes = std::size_t{16} << 20;

// Caps the memory at what the process uses now plus headroom, runs step and ends the process with
// 0 when it returned true, 1 otherwise. Linux caps the address space; Windows caps the memory the
// process may commit, through a job object, which Wine keeps without enforcing: there the step
// runs uncapped, and only its result is checked.
[[noreturn]] void exitWithCappedMemory(const std::function<bool()>& step,
                                       std::size_t headroom = kCapHeadroomBytes);

}  // namespace fenwix_test

#endif
