// The logger's link to the MQTT broker, on libmosquitto: QoS 1 (or 2), MQTT 3.1.1, a retained
// "offline" last will on the status topic and a retained "online" at every connection. The
// network runs on libmosquitto's own thread; the logger's thread publishes and collects what
// the broker acknowledged.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "logger/log_options.h"

struct mosquitto;

class MqttLink {
  public:
    MqttLink() = default;
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;
    ~MqttLink();

    // Sets up the client (will, login, TLS) and starts connecting in the background. 0, or -1
    // with *why (a setting libmosquitto refuses, such as a TLS file it cannot read).
    int start(const LogOptions& o, const std::string& status_topic, std::string* why);
    // Waits up to `seconds` for the broker's first answer: 1 connected, 0 none yet (the broker
    // is away; readings wait in the queue), -1 refused with *why (a wrong password).
    int wait_first(double seconds, std::string* why);
    bool connected();
    // A refusal since the last call (a login refused on a reconnection): true with *why.
    bool refused(std::string* why);
    // Connection changes since the last call, as lines for the log.
    std::vector<std::string> take_events();
    // At the QoS of the settings; *mid identifies its acknowledgement. 0, or negative (not
    // connected, or the library refused it).
    int publish(const std::string& topic, const std::string& payload, bool retain, int* mid);
    // The message ids the broker acknowledged since the last call.
    std::vector<int> take_acks();
    // Publishes "offline" on the status topic, disconnects cleanly (no will) and stops.
    void stop(double seconds);

    // What the broker (host:port) is called in messages.
    std::string where() const { return where_; }

  private:
    static void on_connect(mosquitto*, void* self, int rc);
    static void on_disconnect(mosquitto*, void* self, int rc);
    static void on_publish(mosquitto*, void* self, int mid);
    static void on_log(mosquitto*, void* self, int level, const char* text);

    mosquitto* mosq_ = nullptr;
    std::string status_topic_;
    int qos_ = 1;
    std::string where_;
    std::mutex mutex_;
    bool connected_ = false;
    bool answered_ = false;
    int refused_rc_ = 0;
    bool refusal_seen_ = false;
    std::vector<std::string> events_;
    std::vector<int> acks_;
    std::string last_error_;  // the library's last error line, said once until it changes
};
