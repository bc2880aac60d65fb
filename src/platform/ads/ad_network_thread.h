#pragma once
// The ad client's own thread. It stands for the network and the ad network's side of things: what
// the client asks of it (a load, an ad being opened, watched or closed) comes back as an event,
// after a delay for loads, delivered from this thread into a locked queue. The main thread takes
// that queue once per frame (AdClient::deliver_events) and raises the events there, so no handler,
// log line or game state is ever touched from this thread.
//
// Jobs are delivered in order of their due time, and in the order they were posted when due at
// the same time. Everything here may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/ad_events.h"

namespace rm::platform::ads {

class AdNetworkThread {
public:
    using Clock = std::chrono::steady_clock;
    using Ticket = std::uint64_t;  // one posted job; 0 is never a job

    enum class EventKind : std::uint8_t {
        loaded,
        failed_to_load,
        opening,
        started,
        rewarded,
        closed,
        left_application,
    };
    struct Event {
        std::uint64_t ad = 0;     // the ad it belongs to
        Ticket ticket = 0;        // the job that carried it (set when posted)
        EventKind kind = EventKind::loaded;
        std::string message;      // failed_to_load: the reason
        Reward reward;            // rewarded: what was earned
    };

    AdNetworkThread();
    ~AdNetworkThread();  // stops the thread; what was not delivered yet is dropped
    AdNetworkThread(const AdNetworkThread&) = delete;
    AdNetworkThread& operator=(const AdNetworkThread&) = delete;

    // Delivers EVENT after DELAY_S seconds of real time (0: as soon as the thread gets to it).
    Ticket post(Event event, double delay_s = 0);
    // Keeps EVENT back until it is released: a load whose outcome a test or scenario decides.
    Ticket post_held(Event event);
    // Delivers job TICKET now, as REPLACEMENT if one is given (a load that should fail instead).
    // False when the job was delivered or cancelled already.
    bool release(Ticket ticket, std::optional<Event> replacement = std::nullopt);
    // Drops job TICKET if it was not delivered yet; false otherwise.
    bool cancel(Ticket ticket);

    // What the thread has delivered since the last call, oldest first.
    std::vector<Event> take_delivered();
    // Blocks until every job that is due now has been delivered (held and later jobs aside).
    void wait_until_idle();
    // Blocks until every job that is not held has been delivered, at most TIMEOUT_S seconds;
    // false on time-out.
    bool settle(double timeout_s);
    // Jobs not delivered yet, held ones included.
    std::size_t jobs_waiting() const;
#ifdef __EMSCRIPTEN__
    std::thread::id thread_id() const { return {}; }  // the browser build has no thread: a timer delivers
#else
    std::thread::id thread_id() const { return thread_.get_id(); }
#endif

private:
    struct Job {
        Ticket ticket = 0;
        Clock::time_point due;
        bool held = false;
        Event event;
    };
    void run();
    bool due_jobs_locked(Clock::time_point now) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;       // for the thread: a job came, was released, or stop
    std::condition_variable delivered_;  // for waiters: a job was delivered
    std::vector<Job> jobs_;              // in post order
    std::vector<Event> out_;             // delivered, not yet taken
    Ticket last_ticket_ = 0;
    bool stop_ = false;
#ifdef __EMSCRIPTEN__
    // A page timer for the next job due; it delivers what is due and sets itself again.
    static void on_timer(void* self);
    void deliver_due_now();
    void arm_timer();
    long timer_ = 0;  // 0: none set
#else
    std::thread thread_;  // last: starts once everything above exists
#endif
};

}  // namespace rm::platform::ads
