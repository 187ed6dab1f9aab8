// The logger's settings: a settings file ("key = value" lines, '#' comments), then the command
// line, which wins. The broker's password never comes from either: it is read from the file
// named by password-file, or from ZKL_MQTT_PASSWORD, so it shows in no process list.
#pragma once

#include <string>
#include <vector>

struct LogOptions {
    std::string port;            // --port: COMn, a device path or tcp://HOST:PORT
    int line = 4;                // --line: line-setting code 0..15
    std::vector<int> addrs;      // --addr 1,2,5
    bool survey = false;         // --survey: every module that answers
    double interval = 1.0;       // --interval: seconds from one round's start to the next
    long count = 0;              // --count: rounds, then stop (0: until stopped); --once: 1
    std::string records;         // --records: the record folder ("" : the tool's own)
    std::string mqtt_host;       // --mqtt HOST[:PORT]; "" : no publishing
    int mqtt_port = 0;           // 0: 1883, or 8883 with TLS
    std::string prefix = "zkl";  // --prefix: first level of every topic
    std::string name;            // --name: the logger's own status topic level
    std::string client_id;       // --client-id
    std::string user;            // --user
    std::string password_file;   // --password-file
    std::string password;        // read from password_file or the environment, never shown
    std::string tls_ca;          // --tls-ca FILE
    std::string tls_cert;        // --tls-cert FILE
    std::string tls_key;         // --tls-key FILE
    int qos = 1;                 // --qos 1 (at least once) or 2 (exactly once)
    int keepalive = 30;          // seconds
    std::string queue;           // --queue FILE: readings not yet published ("" : default)
    long queue_max = 500000;     // --queue-max: readings kept at most; the oldest go first
    bool quiet = false;          // --quiet: no per-round lines on a terminal
    std::string config;          // --config FILE (default /etc/zkl-config/logger.conf)
    bool help = false;
};

// 0, or -1 with *why for the user (a bad option, value or settings line).
int Log_Parse_Options(int argc, char** argv, LogOptions* o, std::string* why);
// One settings file into o; a missing default file is no error. 0, or -1 with *why.
int Log_Read_Config(const std::string& path, bool must_exist, LogOptions* o, std::string* why);
// The password from password_file, else from ZKL_MQTT_PASSWORD (then taken out of the
// environment); 0, or -1 with *why (which never holds the password).
int Log_Load_Password(LogOptions* o, std::string* why);
const char* Log_Usage(void);
