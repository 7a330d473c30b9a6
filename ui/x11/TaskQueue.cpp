#include "ui/x11/TaskQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace ui::x11 {

TaskQueue::TaskQueue() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TaskQueue::~TaskQueue() {
    close();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

bool TaskQueue::runAndWait(const std::function<void()>& operation) {
    Task task{&operation};
    std::unique_lock<std::mutex> guard(lock_);
    if (closed_) {
        return false;
    }
    queue_.push_back(&task);
    wake();
    taskFinished_.wait(guard, [&] { return task.finished; });
    return task.ran;
}

void TaskQueue::wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

void TaskQueue::runQueued() {
    if (wakeFd_ >= 0) {
        std::uint64_t wakes;
        [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &wakes, sizeof wakes);
    }
    for (;;) {
        Task* task;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (queue_.empty()) {
                return;
            }
            task = queue_.front();
            queue_.pop_front();
        }
        (*task->operation)();
        std::lock_guard<std::mutex> guard(lock_);
        task->ran = task->finished = true;
        taskFinished_.notify_all();
    }
}

void TaskQueue::close() {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
    for (Task* task : queue_) {
        task->finished = true;
    }
    queue_.clear();
    taskFinished_.notify_all();
}

}  // namespace ui::x11
