// Readings to the broker, none lost while it is away: each goes to the on-disk queue first and
// from there to the broker, in order, at most a window of them unacknowledged; what the broker
// acknowledged leaves the queue. Used by zkl log and by the tool's "Publish to MQTT".
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "logger/log_mqtt.h"
#include "logger/log_options.h"
#include "logger/log_queue.h"

class MqttPublisher {
  public:
    // Opens the queue at queue_path and connects with the settings, "<prefix>/<name>/status" as
    // the status topic; waits up to wait_seconds for the broker's answer. 0 (connected or the
    // broker away: readings wait), or -1 with *why (a refused login, a queue that cannot be
    // opened, a setting libmosquitto refuses).
    int start(const LogOptions& o, const std::string& name, const std::string& queue_path,
              double wait_seconds, std::string* why);
    bool started() const { return link_ != nullptr; }
    // Queues one message; it goes out at the next pump.
    void enqueue(const std::string& topic, const std::string& payload, bool retain);
    // Takes the acknowledgements, hands over what the window allows; lines for the log (lost
    // and found broker, how many wait, what the bound dropped) go to *notes.
    void pump(std::vector<std::string>* notes);
    // True once the broker refused the login (*why says so).
    bool refused(std::string* why) const;
    // Up to `seconds` for what waits to be acknowledged, then "offline" on the status topic and
    // on each of offline_topics, and a clean disconnection. Readings not acknowledged stay in
    // the queue for the next run; their number is returned.
    long finish(double seconds, const std::vector<std::string>& offline_topics);
    long pending() const { return queue_.pending(); }
    std::string where() const { return link_ ? link_->where() : ""; }

  private:
    struct InFlight {
        int mid;
        long end;
    };
    void say_queue(bool force, std::vector<std::string>* notes);

    LogOptions o_;
    std::unique_ptr<MqttLink> link_;
    DiskQueue queue_;
    std::deque<InFlight> in_flight_;
    std::set<int> acked_;
    long dropped_said_ = 0;
    double queue_said_at_ = -1e9;
    std::string refusal_;
    std::string push_failure_;  // why the last reading could not be queued, until said
};
