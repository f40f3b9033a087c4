/*
 * Runs plugin jobs one at a time on a worker thread that starts with the first job. Post queues a
 * job directly, or with a delay through the engine's timers when a runtime exists, and Run takes
 * the earliest due job and executes it without holding the lock. The queue, the flags and the
 * epoch sit in a shared block under one mutex, which timers and the registry refer to weakly. Stop
 * is final: it drops what is queued and joins the worker.
 */
#include "platform/java/plugin_thread.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/runtime.h"
#include "engine/core/task.h"

namespace platform::java {

namespace {
using Clock = std::chrono::steady_clock;
}

struct PluginThread::Shared {
    // Orders jobs by due time, then by sequence, so two jobs due at the same instant run in the
    // order they were queued and do not collide as map keys.
    struct Key {
        Clock::time_point due;
        uint64_t sequence;
        bool operator<(const Key& other) const {
            return due != other.due ? due < other.due : sequence < other.sequence;
        }
    };

    std::string name;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::map<Key, Job> jobs;
    uint64_t nextSequence = 0;
    // Bumped by Clear and Stop, so jobs still waiting for their frame know they were dropped.
    uint64_t epoch = 0;
    // True while a job executes with the mutex released. Idle means an empty queue and this flag
    // false; the queue alone would look idle during the last job.
    bool running = false;
    bool stopping = false;
    std::thread thread;

    void Run();
};

namespace {
std::mutex registryMutex;
}  // namespace

// The caller must hold registryMutex while using the returned list.
std::vector<std::weak_ptr<PluginThread::Shared>>& PluginThread::Registry() {
    static std::vector<std::weak_ptr<Shared>> threads;
    return threads;
}

PluginThread::PluginThread(std::string name) : name(std::move(name)), shared(std::make_shared<Shared>()) {
    shared->name = this->name;
    std::lock_guard lock(registryMutex);
    auto& threads = Registry();
    // Entries of destroyed threads are dropped here, so the list does not grow with each thread
    // ever made.
    threads.erase(
        std::remove_if(threads.begin(), threads.end(), [](const auto& weak) { return weak.expired(); }),
        threads.end());
    threads.push_back(shared);
}

PluginThread::~PluginThread() {
    Stop();
}

void PluginThread::Post(double delaySeconds, Job job) {
    if (!job) return;
    if (delaySeconds <= 0.0) {
        Enqueue(Clock::duration::zero(), std::move(job));
        return;
    }
    // Without a runtime there is no frame loop to count the delay, so the worker waits it out on
    // the steady clock.
    if (!engine::Runtime::Current()) {
        Enqueue(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds)),
                std::move(job));
        return;
    }
    uint64_t epoch;
    {
        // The epoch is taken when the job is posted: if Clear moves it from 3 to 4 before the
        // timer fires, the job still carries 3 and is dropped.
        std::lock_guard lock(shared->mutex);
        if (shared->stopping) return;
        epoch = shared->epoch;
    }
    std::weak_ptr<Shared> weak = shared;
    auto schedule = [weak, epoch, delaySeconds, job = std::move(job)]() mutable {
        // Looked up when this runs, as the runtime may have ended while the task sat in the main
        // thread's queue; the job is then queued at once, without its delay.
        engine::Runtime* runtime = engine::Runtime::Current();
        auto fire = [weak, epoch, job = std::move(job)]() mutable {
            auto target = weak.lock();
            if (!target) return;
            std::lock_guard lock(target->mutex);
            if (target->stopping || target->epoch != epoch) return;
            // The delay is already over, so the job is due now and takes its place behind those
            // already due.
            target->jobs.emplace(Shared::Key{Clock::now(), target->nextSequence++}, std::move(job));
            if (!target->thread.joinable())
                target->thread = std::thread([raw = target.get()] { raw->Run(); });
            target->wake.notify_one();
        };
        if (runtime)
            runtime->AddTimer(delaySeconds, std::move(fire));
        else
            fire();
    };
    // The frame loop's timers belong to the main thread.
    if (engine::IsMainThread())
        schedule();
    else
        engine::MainThreadQueue::Main().Add(std::move(schedule));
}

void PluginThread::Enqueue(Clock::duration delay, Job job) {
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping) return;
        shared->jobs.emplace(Shared::Key{Clock::now() + delay, shared->nextSequence++}, std::move(job));
        // Checked under the mutex so that only one worker starts. The raw pointer stays valid
        // because the destructor stops and joins the worker before it gives up the shared block.
        if (!shared->thread.joinable()) shared->thread = std::thread([raw = shared.get()] { raw->Run(); });
    }
    shared->wake.notify_one();
}

void PluginThread::CallProxy(double delaySeconds, std::shared_ptr<JavaProxy> proxy, std::string method,
                             JavaArgs args) {
    if (!proxy) return;
    // The job owns the proxy and the arguments, so the caller may release its own. Only a
    // JavaException is caught here, to name the method; other exceptions are logged by Run.
    Post(delaySeconds,
         [name = name, proxy = std::move(proxy), method = std::move(method), args = std::move(args)] {
             try {
                 proxy->Invoke(method, args);
             } catch (const JavaException& e) {
                 engine::Debug::LogError(name + ": calling " + proxy->InterfaceName() + "." + method +
                                         " failed: " + e.what());
             }
         });
}

bool PluginThread::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared->mutex);
    // False means the timeout passed first. Delayed jobs still held by an engine timer are not in
    // the queue and do not count as work here.
    return shared->idle.wait_for(lock, timeout, [this] { return shared->jobs.empty() && !shared->running; });
}

bool PluginThread::WaitUntilAllIdle(std::chrono::milliseconds timeout) {
    // Strong references are collected first, so registryMutex is free during the waits and the
    // blocks cannot vanish meanwhile.
    std::vector<std::shared_ptr<Shared>> threads;
    {
        std::lock_guard lock(registryMutex);
        for (const auto& weak : Registry())
            if (auto thread = weak.lock()) threads.push_back(thread);
    }
    const auto deadline = Clock::now() + timeout;
    bool all = true;
    for (const auto& thread : threads) {
        std::unique_lock lock(thread->mutex);
        // The deadline is common: with 500 ms in total, a first thread that takes 300 leaves 200
        // for the second. The wait stands left of `&&`, so later threads are still checked after
        // one has timed out. Each is checked once, in turn, so true does not mean they were all
        // idle at the same instant.
        all = thread->idle.wait_until(lock, deadline, [&] {
            return thread->jobs.empty() && !thread->running;
        }) && all;
    }
    return all;
}

size_t PluginThread::PendingCount() const {
    std::lock_guard lock(shared->mutex);
    return shared->jobs.size();
}

size_t PluginThread::Clear() {
    size_t dropped;
    {
        std::lock_guard lock(shared->mutex);
        // Counts queued jobs only. A running job is not interrupted, and jobs held by a timer are
        // dropped through the epoch without being counted.
        dropped = shared->jobs.size();
        shared->jobs.clear();
        ++shared->epoch;
    }
    shared->wake.notify_all();
    shared->idle.notify_all();
    return dropped;
}

void PluginThread::Stop() {
    std::thread worker;
    {
        std::lock_guard lock(shared->mutex);
        shared->stopping = true;
        shared->jobs.clear();
        ++shared->epoch;
        // Moved out so that the join happens without the mutex, which the worker needs in order to
        // finish. A second Stop, such as the destructor's, finds nothing to join. As this waits
        // for the running job, it must not be called from the worker itself.
        worker = std::move(shared->thread);
    }
    shared->wake.notify_all();
    if (worker.joinable()) worker.join();
    shared->idle.notify_all();
}

void PluginThread::Shared::Run() {
    // The kernel keeps 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (jobs.empty()) {
            idle.notify_all();
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            continue;
        }
        auto first = jobs.begin();
        // A copy: the job may be cleared while this waits. A job posted meanwhile may be due
        // sooner, so every post wakes the wait.
        const Clock::time_point due = first->first.due;
        if (due > Clock::now()) {
            // After any wake the loop starts again from the queue, since the first job may have
            // been cleared or overtaken.
            wake.wait_until(lock, due);
            continue;
        }
        // Taken out of the map before unlocking, because Clear may empty the map while the job
        // runs.
        Job job = std::move(first->second);
        jobs.erase(first);
        running = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            engine::Debug::LogError(name + ": a plugin job failed: " + e.what());
        } catch (...) {
            engine::Debug::LogError(name + ": a plugin job failed");
        }
        // Destroys what the job captured while the mutex is free, so a destructor that posts or
        // clears here does not deadlock, and before the thread counts as idle.
        job = nullptr;
        lock.lock();
        running = false;
        if (jobs.empty()) idle.notify_all();
    }
}

}  // namespace platform::java
