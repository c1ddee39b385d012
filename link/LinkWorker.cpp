#include "link/LinkWorker.h"

CLinkWorker::CLinkWorker(Post post) : post_(std::move(post)) {
    thread_ = std::thread([this] { Main(); });
}

CLinkWorker::~CLinkWorker() {
    Stop();
}

void CLinkWorker::Run(Job job, Answer answer) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back({std::move(job), std::move(answer)});
    }
    wake_.notify_one();
}

void CLinkWorker::Drop() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(jobs_);
    }
    // Destroyed outside the lock: what they hold may be anything.
}

void CLinkWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(posted_->mutex);
    posted_->stopped = true;
}

bool CLinkWorker::Idle() const {
    {
        std::lock_guard lock(mutex_);
        if (!jobs_.empty() || running_ != 0)
            return false;
    }
    std::lock_guard lock(posted_->mutex);
    return posted_->onTheWay == 0;
}

void CLinkWorker::Main() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            entry = std::move(jobs_.front());
            jobs_.pop_front();
            running_ = 1;
        }
        const std::optional<bool> result = entry.job();
        const bool answered = result.has_value() && entry.answer;
        if (answered) {
            // Counted before the job stops counting as running, so Idle never sees a gap.
            std::lock_guard lock(posted_->mutex);
            ++posted_->onTheWay;
        }
        {
            std::lock_guard lock(mutex_);
            running_ = 0;
        }
        if (!answered)
            continue;
        post_([posted = posted_, answer = std::move(entry.answer), accepted = *result] {
            {
                std::lock_guard lock(posted->mutex);
                --posted->onTheWay;
                if (posted->stopped)
                    return;
            }
            answer(accepted);
        });
    }
}
