// Heap Objects that record every addRef and release they see, for tests of code that must take
// and drop references exactly once.
#ifndef FENWIX_TESTS_SUPPORT_COUNTED_POOL_H
#define FENWIX_TESTS_SUPPORT_COUNTED_POOL_H

#include "core/Object.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace testsupport {

// What happened to one object: every addRef and release it saw, and whether it was deleted.
struct Counts {
    int addRefs = 0;
    int releases = 0;
    int destroyed = 0;
    // References taken by others and not yet given back.
    int held() const { return addRefs - releases; }
};

template <typename Name>
class Counted : public core::Object {
public:
    Counted(Name name, Counts& counts, std::vector<Name>& addRefLog)
        : name_(std::move(name)), counts_(counts), addRefLog_(addRefLog) {}
    ~Counted() override { ++counts_.destroyed; }

    std::int32_t release() override {
        ++counts_.releases;
        return Object::release();
    }
    void addRef() override {
        ++counts_.addRefs;
        addRefLog_.push_back(name_);
        Object::addRef();
    }

    const Name& name() const { return name_; }

private:
    Name name_;
    Counts& counts_;
    std::vector<Name>& addRefLog_;
};

// Counted objects made on first use of their name. The pool holds the creator's reference of
// each until drop() or its own destruction, so declare it before the containers it feeds: they
// must let go first.
template <typename Name>
class CountedPool {
public:
    CountedPool() = default;
    CountedPool(const CountedPool&) = delete;
    CountedPool& operator=(const CountedPool&) = delete;
    ~CountedPool() {
        for (auto& entry : owned_) {
            core::releaseAndDelete(entry.second);
        }
    }

    Counted<Name>* operator[](const Name& name) {
        auto found = all_.find(name);
        if (found != all_.end()) {
            return found->second;
        }
        auto* object = new Counted<Name>(name, counts_[name], addRefLog_);
        all_[name] = object;
        owned_[name] = object;
        return object;
    }

    const Counts& counts(const Name& name) { return counts_[name]; }

    // Gives up the pool's reference, so the other holders decide when the object goes.
    void drop(const Name& name) {
        core::releaseAndDelete(owned_.at(name));
        owned_.erase(name);
    }

    // The names of the objects in the order they were given references.
    std::vector<Name>& addRefLog() { return addRefLog_; }

private:
    std::map<Name, Counts> counts_;
    std::map<Name, Counted<Name>*> all_;
    std::map<Name, Counted<Name>*> owned_;
    std::vector<Name> addRefLog_;
};

}  // namespace testsupport

#endif
