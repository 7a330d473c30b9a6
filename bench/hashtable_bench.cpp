// core::Hashtable beside std::unordered_map on the four things callers do with a table: fill it,
// look every key up, empty it key by key, and walk its values.
#include "core/Hashtable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kKeys = 1000;

// A stored value: a heap object so the table's reference counting is part of the cost.
class Score : public core::Object {
public:
    explicit Score(int points) : points(points) {}
    int points;
};

using StdMap = std::unordered_map<std::string, Score*>;

// The same keys "key0".."key999" in both representations, and one value per key. This holds
// the creating reference on every value, so the tables' own references never delete one.
class Inputs {
public:
    Inputs() {
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = "key" + std::to_string(i);
            stdKeys.push_back(key);
            fenwixKeys.emplace_back(key.c_str());
            values.push_back(new Score(i));
        }
    }
    Inputs(const Inputs&) = delete;
    Inputs& operator=(const Inputs&) = delete;
    ~Inputs() {
        for (Score* value : values) {
            core::releaseAndDelete(value);
        }
    }

    void fill(core::Hashtable& table) const {
        for (int i = 0; i < kKeys; ++i) {
            table.put(fenwixKeys[i], values[i]);
        }
    }
    void fill(StdMap& map) const {
        for (int i = 0; i < kKeys; ++i) {
            map.emplace(stdKeys[i], values[i]);
        }
    }

    std::vector<core::String> fenwixKeys;
    std::vector<std::string> stdKeys;
    std::vector<Score*> values;
};

// Filling starts from a new table each time, so growth is measured; dropping the filled table
// (which releases every value) happens with the clock stopped.
void putFenwix(benchmark::State& state) {
    const Inputs inputs;
    std::optional<core::Hashtable> table;
    for (auto _ : state) {
        table.emplace();
        inputs.fill(*table);
        benchmark::DoNotOptimize(*table);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(putFenwix)->Name("hashtable/put/fenwix");

void putStd(benchmark::State& state) {
    const Inputs inputs;
    std::optional<StdMap> map;
    for (auto _ : state) {
        map.emplace();
        inputs.fill(*map);
        benchmark::DoNotOptimize(*map);
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(putStd)->Name("hashtable/put/std");

void getFenwix(benchmark::State& state) {
    const Inputs inputs;
    core::Hashtable table;
    inputs.fill(table);
    for (auto _ : state) {
        for (const core::String& key : inputs.fenwixKeys) {
            core::Object* value = table.get(key);
            benchmark::DoNotOptimize(value);
            // get added a reference for this caller; giving it back is part of every lookup.
            core::releaseAndDelete(value);
        }
    }
}
BENCHMARK(getFenwix)->Name("hashtable/get/fenwix");

void getStd(benchmark::State& state) {
    const Inputs inputs;
    StdMap map;
    inputs.fill(map);
    for (auto _ : state) {
        for (const std::string& key : inputs.stdKeys) {
            auto found = map.find(key);
            benchmark::DoNotOptimize(found->second);
        }
    }
}
BENCHMARK(getStd)->Name("hashtable/get/std");

// Each round empties a freshly filled table, so every round sees the same slot history.
void removeFenwix(benchmark::State& state) {
    const Inputs inputs;
    std::optional<core::Hashtable> table;
    for (auto _ : state) {
        state.PauseTiming();
        table.emplace();
        inputs.fill(*table);
        state.ResumeTiming();
        for (const core::String& key : inputs.fenwixKeys) {
            benchmark::DoNotOptimize(table->remove(key));
        }
    }
}
BENCHMARK(removeFenwix)->Name("hashtable/remove/fenwix");

void removeStd(benchmark::State& state) {
    const Inputs inputs;
    std::optional<StdMap> map;
    for (auto _ : state) {
        state.PauseTiming();
        map.emplace();
        inputs.fill(*map);
        state.ResumeTiming();
        for (const std::string& key : inputs.stdKeys) {
            benchmark::DoNotOptimize(map->erase(key));
        }
    }
}
BENCHMARK(removeStd)->Name("hashtable/remove/std");

void walkFenwix(benchmark::State& state) {
    const Inputs inputs;
    core::Hashtable table;
    inputs.fill(table);
    for (auto _ : state) {
        std::unique_ptr<core::Enumeration> walk(table.elements());
        while (walk->hasMoreElements()) {
            // Values come back borrowed: no reference to give back.
            benchmark::DoNotOptimize(walk->nextElement());
        }
    }
}
BENCHMARK(walkFenwix)->Name("hashtable/walk/fenwix");

void walkStd(benchmark::State& state) {
    const Inputs inputs;
    StdMap map;
    inputs.fill(map);
    for (auto _ : state) {
        for (const auto& entry : map) {
            benchmark::DoNotOptimize(entry.second);
        }
    }
}
BENCHMARK(walkStd)->Name("hashtable/walk/std");

}  // namespace
