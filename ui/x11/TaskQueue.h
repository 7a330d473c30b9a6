// The queue through which other threads have operations carried out on a frame's thread, and the
// event counter that wakes that thread's loop from its poll.
//
// runAndWait is for other threads; runQueued and the loop's poll on wakeHandle() are for the
// frame's thread. Once closed, nothing queued runs: waiting callers are released and told so.
#ifndef FENWIX_UI_X11_TASK_QUEUE_H
#define FENWIX_UI_X11_TASK_QUEUE_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace ui::x11 {

class TaskQueue {
public:
    TaskQueue();
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Queues operation, wakes the loop and waits until it ran; false when the queue is (or gets)
    // closed first.
    bool runAndWait(const std::function<void()>& operation);
    // Makes wakeHandle() readable.
    void wake();
    // What the loop polls for reading beside the display connection; -1 when the counter could
    // not be made (operations then run only when an event wakes the loop).
    int wakeHandle() const { return wakeFd_; }
    // Clears the wake and runs every queued operation, in order.
    void runQueued();
    void close();

private:
    struct Task {
        const std::function<void()>* operation;
        bool finished = false;
        bool ran = false;
    };

    std::mutex lock_;
    std::condition_variable taskFinished_;
    std::deque<Task*> queue_;
    bool closed_ = false;
    int wakeFd_;
};

}  // namespace ui::x11

#endif
