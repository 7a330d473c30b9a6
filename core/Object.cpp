/*
 * Implements the reference count and the monitor on two separate locks, so counting never waits
 * for a thread that holds the monitor. Waiting gives the monitor mutex up while blocked, which
 * lets notify and notifyAll take it.
 */
#include "core/Object.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/Time_Value.h>

#include <cinttypes>
#include <cstdio>
#include <iostream>

namespace core {

// The condition is built on the mutex, so the mutex is made first and deleted last.
Object::Object()
    : refCount_(1),
      monitorMutex_(new ACE_Thread_Mutex),
      monitorCondition_(new ACE_Condition_Thread_Mutex(*monitorMutex_)) {}

Object::Object(const Object&) : Object() {}

Object::~Object() {
    delete monitorCondition_;
    delete monitorMutex_;
    // release leaves 1 behind for the last holder, so any other count means that references are
    // still out.
    if (refCount_ != 1) {
        std::cerr << "##DEBUG## memory leak for object at " << toString()
                  << " ref count = " << refCount_ << " ##DEBUG##" << std::endl;
    }
}

std::int32_t Object::release() {
    ACE_Guard<ACE_Thread_Mutex> guard(countLock_);
    if (refCount_ > 1) {
        return --refCount_;
    }
    refCount_ = 1;
    return 0;
}

void Object::addRef() {
    ACE_Guard<ACE_Thread_Mutex> guard(countLock_);
    ++refCount_;
}

void Object::wait(std::int64_t ms) {
    if (ms == 0) {
        wait();
        return;
    }
    // The condition takes an absolute time, not a length: 1500 ms becomes now plus 1 s and 500000
    // us.
    ACE_Time_Value deadline = ACE_OS::gettimeofday();
    deadline += ACE_Time_Value(static_cast<time_t>(ms / 1000),
                               static_cast<suseconds_t>((ms % 1000) * 1000));
    ACE_Guard<ACE_Thread_Mutex> guard(*monitorMutex_);
    monitorCondition_->wait(&deadline);
}

void Object::wait() {
    ACE_Guard<ACE_Thread_Mutex> guard(*monitorMutex_);
    monitorCondition_->wait();
}

void Object::notify() {
    ACE_Guard<ACE_Thread_Mutex> guard(*monitorMutex_);
    monitorCondition_->signal();
}

void Object::notifyAll() {
    ACE_Guard<ACE_Thread_Mutex> guard(*monitorMutex_);
    monitorCondition_->broadcast();
}

std::string Object::toString() {
    char digits[2 * sizeof(void*) + 1];
    std::snprintf(digits, sizeof digits, "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<std::uintptr_t>(this));
    return digits;
}

}  // namespace core
