#include "sim/sim_options.h"

#include <cerrno>
#include <cstdlib>

namespace zklsim {

namespace {

bool ToLong(const std::string& text, long low, long high, long* out, int base = 10) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

bool ToDouble(const std::string& text, double low, double high, double* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(v >= low && v <= high)) return false;
    *out = v;
    return true;
}

// "N" or "N:X": a fault count (-1 = every request) with an optional parameter.
bool FaultCount(const std::string& text, int* count, std::string* extra) {
    const size_t colon = text.find(':');
    long n = 0;
    if (!ToLong(text.substr(0, colon), -1, 1000000, &n) || n == 0) return false;
    *count = static_cast<int>(n);
    *extra = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    return colon == std::string::npos || !extra->empty();
}

}  // namespace

const char* SimUsage() {
    return "usage: zkl-sim --link PATH [options]\n"
           "Serves a simulated ZKL module (Modbus RTU slave) on a pseudo-terminal and makes\n"
           "PATH a symbolic link to it; the link is removed on exit.\n"
           "  --link PATH        symbolic link to create (a stale link is replaced)\n"
           "  --addr N           slave address 1..254 (default 1)\n"
           "  --line CODE        line-setting code 0..15 (default 4: 9600 bit/s N81)\n"
           "  --hw 0xHHLL        version register: hardware code HH, firmware LL (default 0x150A)\n"
           "  --log FILE         append each request served to FILE\n"
           "  --turnaround MS    pause before answering, milliseconds (default 2)\n"
           "  --no-thermal       keep measurements fixed instead of simulating the ovens\n"
           "  --open CH          input of channel CH (1..4) reads open; repeatable\n"
           "  --seed N           noise seed (default 1)\n"
           "Faults, each for the next N requests answered (N = -1: all of them):\n"
           "  --drop N           no answer\n"
           "  --bad-crc N        answer with a wrong CRC\n"
           "  --exception N[:C]  exception answer with code C (default 4)\n"
           "  --delay N[:MS]     answer MS milliseconds late (default 1500)\n"
           "  --split N[:MS]     answer in two parts MS milliseconds apart (default 150)\n"
           "  --short N          answer without its last byte\n"
           "  --garbage N        random bytes instead of the answer\n"
           "  --wrong-echo N     write echo with a changed value (valid CRC)\n"
           "  --help             this text\n";
}

int ParseSimOptions(int argc, const char* const* argv, SimOptions* o, std::string* error) {
    *o = SimOptions();
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool hasValue = false;
        const size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            o->help = true;
            continue;
        }
        if (name == "--no-thermal") {
            o->config.thermal = false;
            continue;
        }
        static const char* const kWithValue[] = {
            "--link",  "--addr",  "--line",    "--hw",        "--log",       "--turnaround",
            "--open",  "--seed",  "--drop",    "--bad-crc",   "--exception", "--delay",
            "--split", "--short", "--garbage", "--wrong-echo"};
        bool known = false;
        for (const char* k : kWithValue) known = known || name == k;
        if (!known) {
            *error = "unknown option " + name;
            return -1;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return -1;
            }
            value = argv[++i];
        }
        const std::string bad = "bad value for " + name + ": '" + value + "'";
        auto fail = [&](const std::string& why) {
            *error = why;
            return -1;
        };
        long n = 0;
        double d = 0;
        int count = 0;
        std::string extra;
        if (name == "--link") {
            if (value.empty()) return fail(bad);
            o->link = value;
        } else if (name == "--log") {
            if (value.empty()) return fail(bad);
            o->logPath = value;
        } else if (name == "--addr") {
            if (!ToLong(value, 1, 254, &n)) return fail(bad + " (1..254)");
            o->config.address = static_cast<int>(n);
        } else if (name == "--line") {
            if (!ToLong(value, 0, 15, &n)) return fail(bad + " (0..15)");
            o->config.lineCode = static_cast<int>(n);
        } else if (name == "--hw") {
            if (!ToLong(value, 0, 0xFFFF, &n, 0))  // 0x... or decimal
                return fail(bad + " (0x0000..0xFFFF)");
            o->config.hardware = static_cast<int>(n >> 8);
            o->config.firmware = static_cast<int>(n & 0xFF);
        } else if (name == "--turnaround") {
            if (!ToDouble(value, 0, 10000, &d)) return fail(bad + " (0..10000 ms)");
            o->config.turnaround = d / 1000.0;
        } else if (name == "--open") {
            if (!ToLong(value, 1, 4, &n)) return fail(bad + " (1..4)");
            o->openInputs.push_back(static_cast<int>(n));
        } else if (name == "--seed") {
            if (!ToLong(value, 0, 0x7FFFFFFF, &n)) return fail(bad);
            o->config.seed = static_cast<unsigned>(n);
        } else {
            if (!FaultCount(value, &count, &extra)) return fail(bad + " (N or -1)");
            Faults& f = o->faults;
            if (name == "--exception") {
                f.exception = count;
                if (!extra.empty() && !ToLong(extra, 0, 255, &n))
                    return fail(bad + " (code 0..255)");
                if (!extra.empty()) f.exceptionCode = static_cast<int>(n);
            } else if (name == "--delay" || name == "--split") {
                if (!extra.empty() && !ToDouble(extra, 0, 60000, &d))
                    return fail(bad + " (ms 0..60000)");
                if (name == "--delay") {
                    f.delay = count;
                    if (!extra.empty()) f.delaySeconds = d / 1000.0;
                } else {
                    f.split = count;
                    if (!extra.empty()) f.splitGapSeconds = d / 1000.0;
                }
            } else if (!extra.empty()) {
                return fail(bad + " (N or -1)");
            } else if (name == "--drop") {
                f.drop = count;
            } else if (name == "--bad-crc") {
                f.badCrc = count;
            } else if (name == "--short") {
                f.shortAnswer = count;
            } else if (name == "--garbage") {
                f.garbage = count;
            } else {
                f.wrongEcho = count;
            }
        }
    }
    if (!o->help && o->link.empty()) {
        *error = "--link PATH is required";
        return -1;
    }
    return 0;
}

}  // namespace zklsim
