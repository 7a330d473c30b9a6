#include "core/Thread.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_Thread.h>
#include <ace/OS_NS_time.h>
#include <ace/Thread.h>

#include <cerrno>
#include <ctime>
#include <iostream>

namespace core {

Thread::Thread(Runnable* runnable) : running_(false), runnable_(runnable) {}

void Thread::start() {
    {
        ACE_Guard<ACE_Thread_Mutex> guard(monitorLock());
        running_ = true;
    }
    addRef();
    // Detached: nothing joins the OS thread; join waits on the monitor instead.
    if (ACE_Thread::spawn(&Thread::body, this, THR_NEW_LWP | THR_DETACHED) == -1) {
        std::cerr << "FATAL ERROR Unable to create thread" << std::endl;
        {
            ACE_Guard<ACE_Thread_Mutex> guard(monitorLock());
            running_ = false;
        }
        release();
    }
}

ACE_THR_FUNC_RETURN Thread::body(void* arg) {
    auto* thread = static_cast<Thread*>(arg);
    if (thread == nullptr) {
        return 0;
    }
    if (thread->runnable_ != nullptr) {
        thread->runnable_->run();
    }
    {
        ACE_Guard<ACE_Thread_Mutex> guard(thread->monitorLock());
        thread->running_ = false;
        thread->monitorCondition().broadcast();
    }
    releaseAndDelete(thread);
    return 0;
}

void Thread::join(Thread* t) {
    if (t == nullptr) {
        return;
    }
    t->addRef();
    {
        ACE_Guard<ACE_Thread_Mutex> guard(t->monitorLock());
        while (t->running_) {
            t->monitorCondition().wait();
        }
    }
    ACE_OS::thr_yield();
    releaseAndDelete(t);
}

void Thread::sleep(std::int64_t ms) {
    ACE_OS::thr_yield();
    timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    // A signal cuts nanosleep short; go on sleeping for what is left.
    timespec requested;
    do {
        requested = remaining;
    } while (ACE_OS::nanosleep(&requested, &remaining) == -1 && errno == EINTR);
}

}  // namespace core
