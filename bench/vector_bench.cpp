// core::Vector beside std::vector<core::Object*>: appending, and reading every element back.
#include "core/Vector.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::int32_t kElements = 1000;

// The elements both sides store. This holds the creating reference on each, so the Vector's own
// references never delete one.
class Elements {
public:
    Elements() {
        for (std::int32_t i = 0; i < kElements; ++i) {
            objects.push_back(new core::Object());
        }
    }
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    ~Elements() {
        for (core::Object* object : objects) {
            core::releaseAndDelete(object);
        }
    }

    std::vector<core::Object*> objects;
};

// Appending starts from a new container each round, so growth is measured; dropping the full
// Vector (which releases every element) happens with the clock stopped.
void addFenwix(benchmark::State& state) {
    const Elements elements;
    std::optional<core::Vector> vector;
    for (auto _ : state) {
        vector.emplace();
        for (core::Object* object : elements.objects) {
            vector->add(object);
        }
        benchmark::DoNotOptimize(*vector);
        state.PauseTiming();
        vector.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(addFenwix)->Name("vector/add/fenwix");

void addStd(benchmark::State& state) {
    const Elements elements;
    std::optional<std::vector<core::Object*>> vector;
    for (auto _ : state) {
        vector.emplace();
        for (core::Object* object : elements.objects) {
            vector->push_back(object);
        }
        benchmark::DoNotOptimize(*vector);
        state.PauseTiming();
        vector.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(addStd)->Name("vector/add/std");

void elementAtFenwix(benchmark::State& state) {
    const Elements elements;
    core::Vector vector;
    for (core::Object* object : elements.objects) {
        vector.add(object);
    }
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kElements; ++i) {
            core::Object* element = vector.elementAt(i);
            benchmark::DoNotOptimize(element);
            // elementAt added a reference for this caller; giving it back is part of the read.
            core::releaseAndDelete(element);
        }
    }
}
BENCHMARK(elementAtFenwix)->Name("vector/element_at/fenwix");

void elementAtStd(benchmark::State& state) {
    const Elements elements;
    const std::vector<core::Object*> vector(elements.objects);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kElements; ++i) {
            benchmark::DoNotOptimize(vector[i]);
        }
    }
}
BENCHMARK(elementAtStd)->Name("vector/element_at/std");

}  // namespace
