// The root of the foundation classes: a reference count shared by every holder of a heap
// instance, and a monitor (lock and condition) threads use to wait for and wake each other.
//
// Concurrency: any thread may call any operation. The count lock serialises addRef and release;
// the monitor lock serialises the monitor operations. No operation holds both locks of one
// object, or locks of two objects, so there is no lock order to respect. Neither lock protects
// a subclass's own data.
#ifndef FENWIX_CORE_OBJECT_H
#define FENWIX_CORE_OBJECT_H

#include <ace/Condition_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>

#include <cstdint>
#include <string>

namespace core {

// Empty marker base: a handler for MemTracer catches every foundation exception.
class MemTracer {};

// Reference protocol: whoever creates an object holds one reference; every further holder
// calls addRef; a holder that lets go calls release and deletes the object when release
// returns 0. release never destroys the object itself. Objects with automatic storage are
// never released.
//
// The eight virtual operations below keep their order: every derived class appends its own
// after them.
class Object : public MemTracer {
public:
    Object();
    // A copy is a new object: count 1 and a monitor of its own; nothing of the source's count
    // or monitor is shared.
    Object(const Object& other);
    // Each object keeps its own count and monitor; subclasses assign only their own fields.
    Object& operator=(const Object&) { return *this; }

    // Writes the leak line to standard error when other holders still count on the object.
    virtual ~Object();

    // The count left; 0 when the caller held the last reference (the count itself never
    // drops below 1, so deleting the object afterwards is no leak).
    virtual std::int32_t release();
    virtual void addRef();

    // Waits until notified or until ms milliseconds have passed (0: no limit). Does not say
    // which; callers test their condition in a loop.
    virtual void wait(std::int64_t ms);
    virtual void wait();
    // A notification reaches only threads waiting at that moment; it is not remembered.
    virtual void notify();
    virtual void notifyAll();

    // The address in upper-case hexadecimal, zero-filled to the pointer's width, no prefix.
    virtual std::string toString();

protected:
    // For subclasses that must test their own state and start a wait as one step, or change it
    // and notify as one step (Thread::join). Hold monitorLock() while using monitorCondition().
    ACE_Thread_Mutex& monitorLock() { return *monitorMutex_; }
    ACE_Condition_Thread_Mutex& monitorCondition() { return *monitorCondition_; }

private:
    std::int32_t refCount_;
    ACE_Thread_Mutex* monitorMutex_;
    ACE_Condition_Thread_Mutex* monitorCondition_;
    ACE_Thread_Mutex countLock_;
};

// Drops one reference and deletes the object when it was the last: the release step of the
// protocol above, written once. Null is ignored.
inline void releaseAndDelete(Object* object) {
    if (object != nullptr && object->release() == 0) {
        delete object;
    }
}

}  // namespace core

#endif
