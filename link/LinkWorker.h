#pragma once
// The one thread on which the console talks to the PLC. Every request to the remote client waits
// for its answer (up to the acknowledgement timeout) and a connect for the PLC's hello; here they
// wait in turn, in the order the console made them, while the user-interface thread goes on. Each
// job's answer comes back through `post`, which runs it later on the user-interface thread.
//
//     CLinkWorker worker([this](auto answer) { QMetaObject::invokeMethod(this, answer); });
//     worker.Run([&] { return client.Version(); }, [](bool accepted) { ... });
//
// A job that answers nothing (std::nullopt: it made no request, say because the link was already
// lost) has no answer posted. Drop forgets the jobs not yet begun; the caller ends the one running
// (a Disconnect ends every wait of the client). No answer is posted after Stop has returned.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class CLinkWorker {
public:
    using Job = std::function<std::optional<bool>()>;
    using Answer = std::function<void(bool)>;
    // Runs the given function on the user-interface thread later, or drops it.
    using Post = std::function<void(std::function<void()>)>;

    explicit CLinkWorker(Post post);
    ~CLinkWorker(); // Stop
    CLinkWorker(const CLinkWorker&) = delete;
    CLinkWorker& operator=(const CLinkWorker&) = delete;

    // Queues a job behind the others; answer (may be empty) gets its result.
    void Run(Job job, Answer answer = {});
    // Forgets the jobs not yet begun.
    void Drop();
    // Drop, then waits for the job running (end it first) and for the thread.
    void Stop();
    // No job waits or runs, and no answer is on its way: for callers that wait for quiet.
    bool Idle() const;

private:
    struct Entry {
        Job job;
        Answer answer;
    };
    // What a posted answer still finds after the worker is gone.
    struct Posted {
        std::mutex mutex;
        int onTheWay = 0;
        bool stopped = false;
    };
    void Main();

    Post post_;
    std::shared_ptr<Posted> posted_ = std::make_shared<Posted>();
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> jobs_;
    int running_ = 0; // 1 while a job runs
    bool stopping_ = false;
    std::thread thread_;
};
