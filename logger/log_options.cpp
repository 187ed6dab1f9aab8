/*
 * Fills a LogOptions from the settings file and then from the command line, and checks the result.
 * Named values from both sources go through apply, which checks ranges and words the error; the
 * callers add where it came from, a file line or a leading "--". Later values overwrite earlier
 * ones, so the order of reading decides which wins. Rules that span several settings are checked
 * only once both sources are in. The password is loaded by a separate call, which needs
 * password_file to be set already.
 */
#include "logger/log_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

const char* const kDefaultConfig = "/etc/zkl-config/logger.conf";

// Accepts a whole decimal number within lo..hi and leaves *value alone otherwise. Text left over
// after the digits is refused, so "12x" fails, as does an empty text. strtol clamps an overflowing
// number to the limits of long, which lie outside the ranges used here, so it fails the range test
// too.
bool to_long(const std::string& text, long lo, long hi, long* value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// The list is cleared first, so --addr replaces the addresses of the settings file instead of
// adding to them. "1,2,5" gives 1, 2 and 5; "1,,2" fails on the empty item, "3,3" on the repeat
// and "248" on the range. After a failure the list may be partly filled.
bool parse_addrs(const std::string& text, std::vector<int>* addrs) {
    addrs->clear();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        long a = 0;
        if (!to_long(item, 1, 247, &a)) return false;
        for (int seen : *addrs)
            if (seen == a) return false;
        addrs->push_back(static_cast<int>(a));
    }
    return !addrs->empty();
}

// A topic level given by the user: no wildcard, no level separator, not empty.
bool topic_level_ok(const std::string& s, bool allow_slash) {
    // + and # are MQTT wildcards, which a topic published to may not contain. A slash is let
    // through for the prefix, which may span several levels, but not for the name, which is one.
    if (s.empty() || s.size() > 200) return false;
    for (char c : s)
        if (c == '+' || c == '#' || c == '\0' || (!allow_slash && c == '/')) return false;
    return true;
}

// "broker:1884" gives host broker and port 1884. "::1" has more than one colon, so all of it is
// the host, and "[::1]" loses its brackets. Without a port in the text, o->mqtt_port keeps its
// value, so an earlier mqtt-port still holds.
bool parse_host(const std::string& text, LogOptions* o) {
    std::string host = text;
    long port = 0;
    const auto colon = text.rfind(':');
    if (colon != std::string::npos && text.find(':') == colon) {  // not a bare IPv6 address
        if (!to_long(text.substr(colon + 1), 1, 65535, &port)) return false;
        host = text.substr(0, colon);
        o->mqtt_port = static_cast<int>(port);
    }
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    o->mqtt_host = host;
    return true;
}

// One setting by its name, from the file or the command line. 0, or -1 with *why.
int apply(const std::string& key, const std::string& v, LogOptions* o, std::string* why) {
    long n = 0;
    // Puts the setting's name before the reason and returns -1, so a branch can refuse in one
    // statement.
    auto bad = [&](const char* what) {
        *why = key + ": " + what;
        return -1;
    };
    if (key == "port") {
        if (v.empty()) return bad("needs PATH, COMn or tcp://HOST:PORT");
        o->port = v;
    } else if (key == "line") {
        if (!to_long(v, 0, 15, &n)) return bad("needs a line-setting code 0..15");
        o->line = static_cast<int>(n);
    } else if (key == "addr") {
        if (!parse_addrs(v, &o->addrs))
            return bad("needs slave addresses 1..247, by commas, each once (1,2,5)");
    } else if (key == "survey") {
        // An empty value counts as yes, so a bare "survey" line in the settings file turns it on;
        // a word not listed here turns it off.
        o->survey = v.empty() || v == "yes" || v == "true" || v == "1";
    } else if (key == "interval") {
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        // The range test is written as a negation so that "nan", which strtod accepts, is refused:
        // comparisons with it are false.
        if (v.empty() || *end || !(d >= 0.1 && d <= 3600)) return bad("needs seconds 0.1..3600");
        o->interval = d;
    } else if (key == "count") {
        if (!to_long(v, 1, 1000000000, &n)) return bad("needs a number of rounds");
        o->count = n;
    } else if (key == "records") {
        if (v.empty()) return bad("needs a folder");
        o->records = v;
    } else if (key == "mqtt") {
        if (!parse_host(v, o)) return bad("needs HOST or HOST:PORT");
    } else if (key == "mqtt-port") {
        if (!to_long(v, 1, 65535, &n)) return bad("needs a TCP port 1..65535");
        o->mqtt_port = static_cast<int>(n);
    } else if (key == "prefix") {
        // topic_level_ok comes first because it refuses an empty text, on which front() and back()
        // would be undefined.
        if (!topic_level_ok(v, true) || v.front() == '/' || v.back() == '/')
            return bad("needs topic levels without + # or a leading or trailing /");
        o->prefix = v;
    } else if (key == "name") {
        if (!topic_level_ok(v, false)) return bad("needs one topic level without + # /");
        o->name = v;
    } else if (key == "client-id") {
        if (v.empty() || v.size() > 23 * 8) return bad("needs a client id");
        o->client_id = v;
    } else if (key == "user") {
        o->user = v;
    } else if (key == "password-file") {
        if (v.empty()) return bad("needs a FILE");
        o->password_file = v;
    } else if (key == "password") {
        return bad(
            "is not taken here, so that it shows in no process list or settings dump; "
            "put it in a file readable only by the logger (password-file) or in "
            "ZKL_MQTT_PASSWORD");
    } else if (key == "tls-ca") {
        // The TLS paths are taken as they are, even empty, and MqttLink::start passes them to
        // libmosquitto, which reports a file it cannot use. An empty tls-ca on the command line
        // turns TLS off again.
        o->tls_ca = v;
    } else if (key == "tls-cert") {
        o->tls_cert = v;
    } else if (key == "tls-key") {
        o->tls_key = v;
    } else if (key == "qos") {
        if (!to_long(v, 1, 2, &n)) return bad("needs 1 (at least once) or 2 (exactly once)");
        o->qos = static_cast<int>(n);
    } else if (key == "keepalive") {
        if (!to_long(v, 5, 3600, &n)) return bad("needs seconds 5..3600");
        o->keepalive = static_cast<int>(n);
    } else if (key == "queue") {
        if (v.empty()) return bad("needs a FILE");
        o->queue = v;
    } else if (key == "queue-max") {
        if (!to_long(v, 1, 100000000, &n)) return bad("needs a number of readings");
        o->queue_max = n;
    } else {
        *why = "unknown setting " + key;
        return -1;
    }
    return 0;
}

// The carriage return is among the trimmed characters, so a file with Windows line ends reads the
// same.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

// Stops at the first bad line and names it by number; settings from the lines before it have
// already been written to o.
int Log_Read_Config(const std::string& path, bool must_exist, LogOptions* o, std::string* why) {
    std::ifstream in(path);
    if (!in) {
        if (!must_exist) return 0;
        *why = "cannot read the settings file " + path + ": " + std::strerror(errno);
        return -1;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        // A # starts a comment only at the beginning of a line; later in a line it belongs to the
        // value.
        if (line.empty() || line[0] == '#') continue;
        // Only the first = divides the line, so "user = a=b" gives the value "a=b". A line without
        // one is a key with an empty value.
        const auto eq = line.find('=');
        const std::string key = trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
        std::string what;
        if (apply(key, value, o, &what) < 0) {
            *why = path + " line " + std::to_string(number) + ": " + what;
            return -1;
        }
    }
    return 0;
}

// Goes through the arguments twice: once for --config alone, then for everything else over the
// values of that file. The checks after the loop see the merged result, so they also catch
// conflicts between the file and the command line.
int Log_Parse_Options(int argc, char** argv, LogOptions* o, std::string* why) {
    // The settings file first, so that the command line wins.
    std::string config = kDefaultConfig;
    // A file named by the user must exist, while the default one may be missing. If --config is
    // given more than once, the last one counts.
    bool given = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            config = argv[i + 1];
            given = true;
        }
    o->config = config;
    if (Log_Read_Config(config, given, o, why) < 0) return -1;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Help returns before the checks below, so it works without a port.
        if (a == "-h" || a == "--help") {
            o->help = true;
            return 0;
        }
        // These flags take no value, so they must be caught before the general branch, which would
        // swallow the next argument.
        if (a == "--once") {
            o->count = 1;
        } else if (a == "--survey") {
            o->survey = true;
        } else if (a == "--quiet") {
            o->quiet = true;
        } else if (a.rfind("--", 0) == 0 && a.size() > 2) {
            if (i + 1 >= argc) {
                *why = a + " needs a value";
                return -1;
            }
            // The next argument is the value whatever it looks like, even if it starts with a
            // dash.
            const std::string value = argv[++i];
            // Already read in the first pass; here only its value is skipped.
            if (a == "--config") continue;
            if (apply(a.substr(2), value, o, why) < 0) {
                *why = "--" + *why;  // never holds the value: a refused password stays unseen
                return -1;
            }
        } else {
            *why = "unexpected argument " + a;
            return -1;
        }
    }
    if (o->port.empty()) {
        *why = "no port: give --port (or port = ... in " + o->config + ")";
        return -1;
    }
    if (o->survey && !o->addrs.empty()) {
        *why = "--addr and --survey exclude each other";
        return -1;
    }
    // The default address is added only now: had it been in the list from the start, --survey
    // would seem to conflict with it.
    if (!o->survey && o->addrs.empty()) o->addrs.push_back(1);
    // True when exactly one of the two is set; both or neither is fine.
    if ((!o->tls_cert.empty()) != (!o->tls_key.empty())) {
        *why = "--tls-cert and --tls-key go together";
        return -1;
    }
    return 0;
}

// The password file wins, and the variable is looked at only when no file is named. An empty first
// line gives an empty password and no error, and MqttLink::start then passes none to the library.
int Log_Load_Password(LogOptions* o, std::string* why) {
    if (!o->password_file.empty()) {
        std::ifstream in(o->password_file);
        if (!in) {
            *why =
                "cannot read the password file " + o->password_file + ": " + std::strerror(errno);
            return -1;
        }
        std::getline(in, o->password);
        // getline leaves the carriage return of a Windows line end, which would otherwise become
        // part of the password.
        if (!o->password.empty() && o->password.back() == '\r') o->password.pop_back();
        return 0;
    }
    if (const char* env = std::getenv("ZKL_MQTT_PASSWORD")) {
        // Copied into the string before unsetenv, after which the pointer from getenv may no
        // longer be valid.
        o->password = env;
        unsetenv("ZKL_MQTT_PASSWORD");  // not handed on to anything this process starts
    }
    return 0;
}

// The defaults quoted in this text are typed by hand: a change in LogOptions or kDefaultConfig,
// such as queue_max = 500000, must be repeated here.
const char* Log_Usage(void) {
    return "Usage: zkl log --port PORT [--addr N[,N...] | --survey] [OPTIONS]\n"
           "Polls the modules on PORT, writes their hourly record files and, with --mqtt,\n"
           "publishes each reading to an MQTT broker. Runs until SIGTERM or Ctrl-C.\n"
           "\n"
           "  --port PATH|COMn     the serial port: a device path, tcp://HOST:PORT, or a COM\n"
           "                       number of the COM map\n"
           "  --line CODE          the port's line-setting code 0..15 (default 4: 9600 8N1)\n"
           "  --addr LIST          slave addresses by commas (default 1)\n"
           "  --survey             every module that answers on the line (1..247)\n"
           "  --interval S         seconds from one round to the next (default 1)\n"
           "  --once               one round, then stop (a check by hand)\n"
           "  --count N            N rounds, then stop\n"
           "  --records DIR        the record folder (default the tool's own); with several\n"
           "                       modules each has DIR/ID<address>/\n"
           "  --mqtt HOST[:PORT]   publish to this broker (default port 1883, 8883 with TLS)\n"
           "  --prefix P           first topic level(s) (default zkl)\n"
           "  --name N             the logger's status topic level (default: the module, or\n"
           "                       the port's name with several)\n"
           "  --client-id ID       MQTT client id (default zkl-log-<host>-<name>)\n"
           "  --user U             broker user name\n"
           "  --password-file F    the broker password, first line of F; or set\n"
           "                       ZKL_MQTT_PASSWORD (never given on the command line)\n"
           "  --tls-ca F           TLS: the CA certificate file (turns TLS on)\n"
           "  --tls-cert F --tls-key F\n"
           "                       TLS: client certificate and key\n"
           "  --qos 1|2            1: at least once (default; a reading whose acknowledgement\n"
           "                       the broker lost comes again, with the same seq); 2: exactly\n"
           "                       once\n"
           "  --queue F            readings not yet published (default in the state folder)\n"
           "  --queue-max N        readings the queue keeps at most (default 500000)\n"
           "  --config F           settings file (default /etc/zkl-config/logger.conf):\n"
           "                       'key = value' lines with the option names above\n"
           "  --quiet              no line per round\n"
           "\n"
           "Topics: PREFIX/<serial number or address>/ch<1..4> carry JSON readings;\n"
           "PREFIX/<name>/status is retained \"online\", \"offline\" (the last will).\n"
           "Exit status: 0 success; 2 a bad command line or settings file; 3 a failure of the\n"
           "port, the record folder or the broker's login.\n";
}
