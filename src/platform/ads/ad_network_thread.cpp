/*
 * Keeps posted events as jobs until they fall due, then moves them to out_, which take_delivered()
 * empties. Natively a worker thread sleeps on wake_ and does the moving under mutex_; under
 * Emscripten one timeout, set again when a job is posted or released, does it without a second
 * thread. Held jobs stay put until release() makes them due, and delivered_ wakes callers waiting
 * for jobs to leave the queue.
 */
#include "platform/ads/ad_network_thread.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#endif

namespace rm::platform::ads {

#ifdef __EMSCRIPTEN__
AdNetworkThread::AdNetworkThread() = default;
AdNetworkThread::~AdNetworkThread() {
    if (timer_) emscripten_clear_timeout(timer_);
}

void AdNetworkThread::on_timer(void* self) {
    auto* net = static_cast<AdNetworkThread*>(self);
    // This timeout has fired, so its id is spent; arm_timer() must not clear it again.
    net->timer_ = 0;
    net->deliver_due_now();
    net->arm_timer();
}

void AdNetworkThread::deliver_due_now() {
    const auto now = Clock::now();
    std::vector<Job> due;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (!it->held && it->due <= now) {
            due.push_back(std::move(*it));
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    // Stable, so jobs with equal due times keep their post order.
    std::stable_sort(due.begin(), due.end(), [](const Job& a, const Job& b) { return a.due < b.due; });
    for (Job& j : due) out_.push_back(std::move(j.event));
}

// One timeout serves the whole queue, set for the earliest job not held: with jobs due in 300 ms
// and 50 ms it waits 50. An overdue job gives 0.
void AdNetworkThread::arm_timer() {
    if (timer_) emscripten_clear_timeout(timer_);
    timer_ = 0;
    auto next = jobs_.end();
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
        if (!it->held && (next == jobs_.end() || it->due < next->due)) next = it;
    if (next == jobs_.end()) return;
    const double ms = std::max(0.0, std::chrono::duration<double, std::milli>(next->due - Clock::now()).count());
    timer_ = emscripten_set_timeout(&AdNetworkThread::on_timer, ms, this);
}
#else
// The thread may enter run() before this constructor returns, so the members run() uses must be
// initialised before thread_.
AdNetworkThread::AdNetworkThread() : thread_([this] { run(); }) {}

AdNetworkThread::~AdNetworkThread() {
    {
        // Set under the lock, so the worker cannot miss it between testing stop_ and going to
        // sleep. Jobs still queued are dropped undelivered.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}
#endif

AdNetworkThread::Ticket AdNetworkThread::post(Event event, double delay_s) {
    const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, delay_s)));
    Ticket ticket;
    {
        std::lock_guard lock(mutex_);
        ticket = ++last_ticket_;
        event.ticket = ticket;
        jobs_.push_back({ticket, Clock::now() + delay, false, std::move(event)});
    }
    wake_.notify_all();
#ifdef __EMSCRIPTEN__
    arm_timer();
#endif
    return ticket;
}

AdNetworkThread::Ticket AdNetworkThread::post_held(Event event) {
    std::lock_guard lock(mutex_);
    const Ticket ticket = ++last_ticket_;
    event.ticket = ticket;
    // The held flag keeps this job back; the far due time is only a filler until release() sets a
    // real one.
    jobs_.push_back({ticket, Clock::time_point::max(), true, std::move(event)});
    return ticket;
}

// False when the job was already delivered or cancelled. A replacement event takes over the old
// ticket, so the caller can still match the outcome to its load.
bool AdNetworkThread::release(Ticket ticket, std::optional<Event> replacement) {
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.ticket == ticket; });
        if (it == jobs_.end()) return false;
        if (replacement) {
            it->event = std::move(*replacement);
            it->event.ticket = ticket;
        }
        it->held = false;
        it->due = Clock::now();
    }
    wake_.notify_all();
#ifdef __EMSCRIPTEN__
    arm_timer();
#endif
    return true;
}

// Reaches only jobs still queued: an event already in out_ gives false and will still be taken.
bool AdNetworkThread::cancel(Ticket ticket) {
    std::lock_guard lock(mutex_);
    const auto before = jobs_.size();
    std::erase_if(jobs_, [&](const Job& j) { return j.ticket == ticket; });
    if (jobs_.size() == before) return false;
    delivered_.notify_all();  // a waiter may have been waiting for this one
    return true;
}

std::vector<AdNetworkThread::Event> AdNetworkThread::take_delivered() {
    std::lock_guard lock(mutex_);
    return std::exchange(out_, {});
}

bool AdNetworkThread::due_jobs_locked(Clock::time_point now) const {
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return !j.held && j.due <= now; });
}

void AdNetworkThread::wait_until_idle() {
#ifdef __EMSCRIPTEN__
    deliver_due_now();  // nothing to wait for: no other thread delivers
    arm_timer();
    return;
#endif
    std::unique_lock lock(mutex_);
    // Fixed at entry, so a job falling due 10 ms later does not prolong the wait.
    const auto now = Clock::now();
    delivered_.wait(lock, [&] { return stop_ || !due_jobs_locked(now); });
}

// Unlike wait_until_idle(), also waits for jobs not yet due, but not for held ones. False means
// some were left at the timeout.
bool AdNetworkThread::settle(double timeout_s) {
#ifdef __EMSCRIPTEN__
    deliver_due_now();
    arm_timer();
    return std::none_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.held; });
#endif
    std::unique_lock lock(mutex_);
    return delivered_.wait_for(lock, std::chrono::duration<double>(timeout_s), [&] {
        return stop_ || std::none_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.held; });
    });
}

std::size_t AdNetworkThread::jobs_waiting() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

#ifndef __EMSCRIPTEN__
void AdNetworkThread::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // The next job: earliest due, then earliest posted (jobs_ is in post order).
        auto next = jobs_.end();
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
            if (!it->held && (next == jobs_.end() || it->due < next->due)) next = it;
        if (next == jobs_.end()) {
            wake_.wait(lock);
            continue;
        }
        if (next->due > Clock::now()) {
            // A copy: wait_until reads its time point again on waking, and a post while we wait
            // may have moved jobs_ to new storage.
            const Clock::time_point due = next->due;
            // A post or release wakes this early; the loop then searches again, so a newer job
            // with an earlier due time goes first.
            wake_.wait_until(lock, due);
            continue;
        }
        out_.push_back(std::move(next->event));
        jobs_.erase(next);
        delivered_.notify_all();
    }
}

#endif

}  // namespace rm::platform::ads
