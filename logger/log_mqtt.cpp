/*
 * Keeps one libmosquitto client connected and passes its news between two threads. The callbacks
 * run on the library's thread and record connection state, refusals, events and acknowledged ids
 * under mutex_; the caller's thread collects these through wait_first, refused, take_events and
 * take_acks. Because of that split, no callback calls back into the caller. start must come first,
 * and stop or the destructor ends the thread before the client is freed.
 */
#include "logger/log_mqtt.h"

#include <mosquitto.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// mosquitto_lib_init prepares the library for the whole process, so all links share one call.
std::once_flag gvMosqInit;

// Codes 4 and 5 are the login refusals of MQTT 3.1.1, the version start sets; other codes get the
// library's own text.
std::string refusal_text(int rc) {
    switch (rc) {
        case 4:
            return "bad user name or password (check --user and the password file or "
                   "ZKL_MQTT_PASSWORD)";
        case 5:
            return "not authorised: the user name or password is wrong, or this user may not "
                   "connect (check --user and the password file or ZKL_MQTT_PASSWORD)";
        default:
            return mosquitto_connack_string(rc);
    }
}

void real_sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

// Covers a link that was never stopped: the thread is cancelled without a DISCONNECT, so the
// broker is left to send the will. The thread must end before the client it uses is destroyed.
MqttLink::~MqttLink() {
    if (mosq_) {
        mosquitto_loop_stop(mosq_, true);
        mosquitto_destroy(mosq_);
    }
}

void MqttLink::on_connect(mosquitto* m, void* self, int rc) {
    auto* link = static_cast<MqttLink*>(self);
    {
        std::lock_guard<std::mutex> lock(link->mutex_);
        link->answered_ = true;
        if (rc != 0) {
            link->refused_rc_ = rc;
            // Each new refusal is unseen again, so refused() reports it even if an earlier one was
            // already told.
            link->refusal_seen_ = false;
            return;
        }
        link->connected_ = true;
        // Forgetting the last error lets the same text be said again if it returns after this
        // connection.
        link->last_error_.clear();
        link->events_.push_back("connected to the broker at " + link->where_);
    }
    // Sent after mutex_ is released: an error logged during the call would enter on_log, which
    // locks the same non-recursive mutex. The id of this message also reaches acks_, though no
    // caller knows it.
    mosquitto_publish(m, nullptr, link->status_topic_.c_str(), 6, "online", 1, true);
}

void MqttLink::on_disconnect(mosquitto*, void* self, int rc) {
    auto* link = static_cast<MqttLink*>(self);
    std::lock_guard<std::mutex> lock(link->mutex_);
    // A code of 0 is our own mosquitto_disconnect and needs no line. Testing connected_ keeps
    // failed retries from repeating the loss.
    if (link->connected_ && rc != 0)
        link->events_.push_back("lost the broker at " + link->where_ +
                                "; readings wait in the queue until it is back");
    link->connected_ = false;
}

// The library's errors (a certificate refused, a TLS handshake that fails) say why a broker
// that is there cannot be reached; each is said once until another comes.
void MqttLink::on_log(mosquitto*, void* self, int level, const char* text) {
    if (!(level & MOSQ_LOG_ERR) || !text) return;
    auto* link = static_cast<MqttLink*>(self);
    std::lock_guard<std::mutex> lock(link->mutex_);
    if (link->last_error_ == text) return;
    link->last_error_ = text;
    link->events_.push_back("the broker at " + link->where_ + " cannot be reached: " + text);
}

void MqttLink::on_publish(mosquitto*, void* self, int mid) {
    auto* link = static_cast<MqttLink*>(self);
    std::lock_guard<std::mutex> lock(link->mutex_);
    link->acks_.push_back(mid);
}

// All settings and callbacks are in place before the thread starts; where_ and status_topic_ do
// not change afterwards, so they are read without the lock. On failure mosq_ is left for the
// destructor.
int MqttLink::start(const LogOptions& o, const std::string& status_topic, std::string* why) {
    std::call_once(gvMosqInit, [] { mosquitto_lib_init(); });
    status_topic_ = status_topic;
    qos_ = o.qos;
    const bool tls = !o.tls_ca.empty();
    const int port = o.mqtt_port ? o.mqtt_port : (tls ? 8883 : 1883);
    // An IPv6 host is bracketed to set its colons apart from the port's: ::1 with port 1883 reads
    // [::1]:1883.
    where_ = (o.mqtt_host.find(':') != std::string::npos ? "[" + o.mqtt_host + "]" : o.mqtt_host) +
             ":" + std::to_string(port);
    mosq_ = mosquitto_new(o.client_id.c_str(), true, this);
    if (!mosq_) {
        *why = "cannot make an MQTT client";
        return -1;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, on_connect);
    mosquitto_disconnect_callback_set(mosq_, on_disconnect);
    mosquitto_publish_callback_set(mosq_, on_publish);
    mosquitto_log_callback_set(mosq_, on_log);
    mosquitto_reconnect_delay_set(mosq_, 1, 5, true);  // back within seconds of the broker
    // The will and "online" are retained: a subscriber that comes later still sees the state.
    int rc = mosquitto_will_set(mosq_, status_topic.c_str(), 7, "offline", 1, true);
    // A password without a user name is not passed on.
    if (rc == MOSQ_ERR_SUCCESS && !o.user.empty())
        rc = mosquitto_username_pw_set(mosq_, o.user.c_str(),
                                       o.password.empty() ? nullptr : o.password.c_str());
    if (rc != MOSQ_ERR_SUCCESS) {
        *why = std::string("MQTT settings refused: ") + mosquitto_strerror(rc);
        return -1;
    }
    if (tls) {
        rc = mosquitto_tls_set(mosq_, o.tls_ca.c_str(), nullptr,
                               o.tls_cert.empty() ? nullptr : o.tls_cert.c_str(),
                               o.tls_key.empty() ? nullptr : o.tls_key.c_str(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *why = "TLS settings refused (" + o.tls_ca + (o.tls_cert.empty() ? "" : ", ") +
                   o.tls_cert + "): " + mosquitto_strerror(rc);
            return -1;
        }
    }
    // Connected or not, the loop keeps trying; a broker away at the start is no failure.
    mosquitto_connect_async(mosq_, o.mqtt_host.c_str(), port, o.keepalive);
    rc = mosquitto_loop_start(mosq_);
    if (rc != MOSQ_ERR_SUCCESS) {
        *why = std::string("cannot start the MQTT thread: ") + mosquitto_strerror(rc);
        return -1;
    }
    return 0;
}

// Looks about every 10 ms, so 0.05 seconds gives about five looks; with 0 it returns 0 without
// looking.
int MqttLink::wait_first(double seconds, std::string* why) {
    for (double t = 0; t < seconds; t += 0.01) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (refused_rc_) {
                *why =
                    "the broker at " + where_ + " refused the login: " + refusal_text(refused_rc_);
                // Told here, so refused() does not tell it a second time.
                refusal_seen_ = true;
                return -1;
            }
            if (connected_) return 1;
        }
        real_sleep(0.01);
    }
    return 0;
}

bool MqttLink::connected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connected_;
}

bool MqttLink::refused(std::string* why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!refused_rc_ || refusal_seen_) return false;
    refusal_seen_ = true;
    *why = "the broker at " + where_ + " refused the login: " + refusal_text(refused_rc_);
    return true;
}

std::vector<std::string> MqttLink::take_events() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(events_);
    return out;
}

// A result of 0 means only that the library took the message; delivery is known when *mid turns up
// in take_acks.
int MqttLink::publish(const std::string& topic, const std::string& payload, bool retain, int* mid) {
    const int rc = mosquitto_publish(mosq_, mid, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.data(), qos_, retain);
    return rc == MOSQ_ERR_SUCCESS ? 0 : -rc;
}

// Ids are handed out once, so the caller must keep those it cannot match yet.
std::vector<int> MqttLink::take_acks() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> out;
    out.swap(acks_);
    return out;
}

// A clean disconnection makes the broker discard the will, so "offline" is published explicitly
// first and its acknowledgement awaited for up to `seconds`.
void MqttLink::stop(double seconds) {
    if (!mosq_) return;
    if (connected()) {
        int mid = 0;
        bool acked = false;
        if (publish(status_topic_, "offline", true, &mid) == 0) {
            for (double t = 0; t < seconds && !acked; t += 0.01) {
                for (int m : take_acks()) acked = acked || m == mid;
                if (!acked) real_sleep(0.01);
            }
        }
        mosquitto_disconnect(mosq_);
    }
    // An unforced stop waits for the thread to finish, which needs an earlier
    // mosquitto_disconnect; without a connection none was sent, so the thread is cancelled.
    mosquitto_loop_stop(mosq_, !connected());
    mosquitto_destroy(mosq_);
    mosq_ = nullptr;
}
