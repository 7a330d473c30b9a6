// Background work: a Thread runs one Runnable on a new operating-system thread; join waits until
// that run has finished.
//
// Ownership: a Thread is made with new and shared by reference count. The creator holds one
// reference, the running thread a second until its run has returned, and each join a third while
// it waits; whoever drops the last deletes it. So a Thread started and released at once deletes
// itself when its run ends. The Runnable is not owned: it must outlive join.
//
// Concurrency: any number of threads may join one Thread and all return once run has ended. A
// Thread must not join itself from inside its own run.
#ifndef FENWIX_CORE_THREAD_H
#define FENWIX_CORE_THREAD_H

#include "core/Object.h"

#include <cstdint>

namespace core {

class Runnable {
public:
    virtual void run() = 0;

protected:
    // Never deleted through this interface: owners delete their own classes.
    ~Runnable() = default;
};

class Thread : public Object {
public:
    // Nothing runs until start. runnable may be null: the thread then finishes at once.
    explicit Thread(Runnable* runnable);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the run on a new thread, once. When no thread can be made it writes
    // "FATAL ERROR Unable to create thread" to standard error and the Thread stays not running.
    virtual void start();

    // Waits until t's run has returned (at once for null or a Thread never started), yields the
    // processor once, then drops the reference join took, deleting t if that was the last.
    static void join(Thread* t);
    // Yields the processor once, then sleeps exactly ms milliseconds (0: only the yield).
    static void sleep(std::int64_t ms);

private:
    // The OS thread's entry; its return type is the one ACE's spawn takes on each system.
    static ACE_THR_FUNC_RETURN body(void* arg);

    // Guarded by the monitor lock, so that join's test and wait cannot interleave with the
    // body's clearing and notification.
    bool running_;
    Runnable* runnable_;
};

}  // namespace core

#endif
