/*
 * Turns a polled module into what the logger writes out: four PV texts for a record line and a
 * JSON payload for each channel. Log_Take_Reading copies the register values and leaves key, seq,
 * wall and aux to the caller, who must fill them in before Log_Payload prints them. Times come
 * from a wall clock read once at the start and then moved on by the tool's clock, both kept in two
 * file-wide values.
 */
#include "logger/log_reading.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "model/pv_values.h"
#include "platform/clock.h"

namespace {

double gvWallStart = 0;   // the wall clock at Log_Clock_Start
double gvClockStart = 0;  // the tool's clock then

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a);
}

}  // namespace

void Log_Clock_Start(void) {
    gvWallStart =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    gvClockStart = ClockNow();
}

// Once started, a step of the system clock does not show here, since only the tool's clock adds to
// the start value.
double Log_Wall_Now(void) {
    if (gvWallStart == 0) Log_Clock_Start();  // a program that did not start it: from now
    return gvWallStart + (ClockNow() - gvClockStart);
}

RecordTime Log_Record_Time(double wall) {
    const time_t t = static_cast<time_t>(std::floor(wall));
    struct tm tm {};
    localtime_r(&t, &tm);
    RecordTime r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    return r;
}

std::string Log_Iso_Time(double wall) {
    const double whole = std::floor(wall);
    const time_t t = static_cast<time_t>(whole);
    struct tm tm {};
    localtime_r(&t, &tm);
    char date[32], zone[8];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    std::strftime(zone, sizeof zone, "%z", &tm);  // "+0100"
    // Cut, not rounded, so the milliseconds never carry into the seconds: a fraction of .9996
    // gives 999.
    int ms = static_cast<int>((wall - whole) * 1000);
    if (ms > 999) ms = 999;
    char out[64];
    // "+0100" is split into "+01" and "00" to get the colon in "+01:00".
    std::snprintf(out, sizeof out, "%s.%03d%.3s:%.2s", date, ms, zone, zone + 3);
    return out;
}

std::string Log_Module_Key(const Bus_Module& m) {
    // An unset serial number (all bits clear or all set) names no module.
    if (m.serial.empty() || m.serial == "00-00-00 #0" || m.serial == "255-15-255 #4095")
        return std::to_string(m.address);
    std::string key;
    for (char c : m.serial) {
        if (c == ' ') continue;
        // '#' and '+' are wildcards in MQTT and '/' separates topic levels. "24-05-17 #12" becomes
        // "24-05-17-12".
        key += (c == '#' || c == '+' || c == '/') ? '-' : c;
    }
    return key;
}

void Log_Take_Reading(const Bus_Module& m, ModuleReading* r) {
    r->address = m.address;
    r->ok = m.ok;
    for (int i = 0; i < 4; ++i) {
        // A PV whose DP is not known cannot be scaled, so the channel counts as not read.
        r->ch[i].read = m.pv_read[i] && m.dp_known;
        r->ch[i].raw = m.pv[i];
        r->ch[i].dp = m.dp[i];
    }
}

void Log_Record_Texts(const ModuleReading& r, std::string pv[4]) {
    for (int i = 0; i < 4; ++i)
        if (!r.ch[i].read || !Make_PV_text(r.ch[i].raw, r.ch[i].dp, &pv[i])) pv[i] = "RxNG";
}

std::string Log_Payload(const ModuleReading& r, int n) {
    const ChannelReading& c = r.ch[n - 1];
    std::string text = "RxNG", pv = "null", dp = "null", aux = "null";
    const char* status = "NG";
    if (c.read && Make_PV_text(c.raw, c.dp, &text)) {
        text = trimmed(text);
        const double v = PV_value(c.raw, c.dp);
        // JSON has no infinity or NaN: pv stays null for those, while text, dp and an OK status
        // still go out.
        if (std::isfinite(v)) {
            char b[32];
            std::snprintf(b, sizeof b, "%.*f", c.dp, v);
            pv = b;
        }
        dp = std::to_string(c.dp);
        status = "OK";
    }
    // Does not depend on the PV above: 253 gives 25.3, and an aux not read stays null.
    if (c.aux_read) {
        char b[32];
        std::snprintf(b, sizeof b, "%.1f", c.aux / 10.0);
        aux = b;
    }
    return "{\"time\":\"" + Log_Iso_Time(r.wall) + "\",\"module\":\"" + r.key +
           "\",\"address\":" + std::to_string(r.address) + ",\"ch\":" + std::to_string(n) +
           ",\"pv\":" + pv + ",\"text\":\"" + text + "\",\"status\":\"" + status +
           "\",\"dp\":" + dp + ",\"aux\":" + aux + ",\"seq\":" + std::to_string(r.seq) + "}";
}
