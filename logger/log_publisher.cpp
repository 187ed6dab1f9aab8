/*
 * Moves messages from the disk queue to the broker and removes them once acknowledged. enqueue
 * only writes to the queue; pump, which must be called regularly, collects acknowledgements, frees
 * queue lines in order and publishes more while the window has room. finish pumps until the queue
 * is empty or time is up, then closes the link.
 */
#include "logger/log_publisher.h"

#include <chrono>
#include <thread>

namespace {

constexpr int kWindow = 32;             // messages handed over and not yet acknowledged
constexpr double kQueueNoteEvery = 60;  // seconds between "readings wait" lines

double real_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// link_ is set only after every step succeeded, so started() stays false after a failure and the
// local link is destroyed on return. A broker that has not answered yet counts as success.
int MqttPublisher::start(const LogOptions& o, const std::string& name,
                         const std::string& queue_path, double wait_seconds, std::string* why) {
    o_ = o;
    if (queue_.open(queue_path, o.queue_max, why) < 0) return -1;
    auto link = std::make_unique<MqttLink>();
    if (link->start(o, o.prefix + "/" + name + "/status", why) < 0) return -1;
    if (link->wait_first(wait_seconds, why) < 0) return -1;
    link_ = std::move(link);
    return 0;
}

// A queue line is the retain flag, topic and payload, parted by tabs. The topic must hold no tab
// and neither part a newline, which ends a line in the queue.
void MqttPublisher::enqueue(const std::string& topic, const std::string& payload, bool retain) {
    if (!link_) return;
    std::string why;
    if (queue_.push((retain ? "1\t" : "0\t") + topic + "\t" + payload, &why) < 0)
        push_failure_ = why + ": a reading is not published (its record line is kept)";
}

void MqttPublisher::say_queue(bool force, std::vector<std::string>* notes) {
    if (queue_.dropped() > dropped_said_) {
        notes->push_back("the queue is full (" + std::to_string(o_.queue_max) +
                         " readings): " + std::to_string(queue_.dropped() - dropped_said_) +
                         " oldest dropped unpublished (" + std::to_string(queue_.dropped()) +
                         " in all)");
        dropped_said_ = queue_.dropped();
    }
    const double now = real_now();
    const bool many = queue_.pending() > kWindow;
    // After a connection event any backlog is worth a line; otherwise only one larger than the
    // window, at most once a minute.
    if ((force && queue_.pending() > 0) || (many && now - queue_said_at_ >= kQueueNoteEvery)) {
        notes->push_back(std::to_string(queue_.pending()) + " readings wait for the broker");
        queue_said_at_ = now;
    }
}

void MqttPublisher::pump(std::vector<std::string>* notes) {
    if (!link_) return;
    bool changed = false;
    for (const std::string& e : link_->take_events()) {
        notes->push_back(e);
        changed = true;
    }
    std::string why;
    if (link_->refused(&why)) {
        refusal_ = why;
        notes->push_back(why);
    }
    for (int mid : link_->take_acks()) acked_.insert(mid);
    // queue_.ack releases everything up to `end`, so ids are matched from the front only. With 7,
    // 8 and 9 in flight, an early 8 waits in acked_; when 7 comes, both go and 9 stays.
    while (!in_flight_.empty() && acked_.erase(in_flight_.front().mid)) {
        queue_.ack(in_flight_.front().end);
        in_flight_.pop_front();
    }
    if (in_flight_.empty()) acked_.clear();  // "online" and the like: not the queue's
    if (link_->connected()) {
        std::string line;
        long end = 0;
        while (static_cast<int>(in_flight_.size()) < kWindow && queue_.next(&line, &end)) {
            // In "1\ta/b\tx" the search from index 2 finds the tab at 5: the topic is "a/b" and
            // the payload "x".
            const auto t1 = line.find('\t', 2);
            if (line.size() < 3 || t1 == std::string::npos) {
                queue_.ack(end);  // not a line this program wrote: passed over
                continue;
            }
            int mid = 0;
            if (link_->publish(line.substr(2, t1 - 2), line.substr(t1 + 1), line[0] == '1', &mid) <
                0) {
                // Puts the line back so that the next pump tries it again, still in order.
                queue_.unread(end, line.size());
                break;
            }
            in_flight_.push_back({mid, end});
        }
    }
    if (!push_failure_.empty()) {
        notes->push_back(push_failure_);
        push_failure_.clear();
    }
    say_queue(changed, notes);
}

// Unlike MqttLink::refused, this stays true once pump has seen a refusal.
bool MqttPublisher::refused(std::string* why) const {
    if (refusal_.empty()) return false;
    *why = refusal_;
    return true;
}

long MqttPublisher::finish(double seconds, const std::vector<std::string>& offline_topics) {
    if (!link_) return 0;
    std::vector<std::string> notes;
    const double until = real_now() + seconds;
    // pending() also counts messages sent but not acknowledged, so the loop waits for those too.
    while (link_->connected() && queue_.pending() > 0 && real_now() < until) {
        pump(&notes);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (link_->connected())
        for (const std::string& topic : offline_topics) {
            int mid = 0;
            link_->publish(topic, "offline", true, &mid);
        }
    link_->stop(seconds);
    // From here on enqueue and pump do nothing.
    link_.reset();
    return queue_.pending();
}
