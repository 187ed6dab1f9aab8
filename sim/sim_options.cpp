#include "sim/sim_options.h"

#include <cerrno>
#include <cstdlib>

namespace zklsim {

namespace {

// Accepts text only if all of it is one number from low to high, both included; *out changes only
// on success. Base 0 lets the prefix decide: "0x10" is 16, "010" is 8 and "10" is 10.
bool ToLong(const std::string& text, long low, long high, long* out, int base = 10) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a new one.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, base);
    // For "12x" strtol stops at the x, so *end is not the terminator and the text is refused.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

bool ToDouble(const std::string& text, double low, double high, double* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Written as a negated "inside the range" because strtod accepts "nan". Both v < low and v >
    // high are false for NaN, so testing those would let it through.
    if (errno != 0 || *end != '\0' || !(v >= low && v <= high)) return false;
    *out = v;
    return true;
}

// "N" or "N:X": a fault count (-1 = every request) with an optional parameter.
bool FaultCount(const std::string& text, int* count, std::string* extra) {
    // "2:500" gives count 2 and extra "500", and plain "2" leaves extra empty. Without a colon,
    // substr(0, npos) takes the whole text.
    const size_t colon = text.find(':');
    long n = 0;
    if (!ToLong(text.substr(0, colon), -1, 1000000, &n) || n == 0) return false;
    *count = static_cast<int>(n);
    *extra = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // A colon with nothing after it, as in "2:", is refused rather than read as a plain count.
    return colon == std::string::npos || !extra->empty();
}

// "CH:X": a channel 1..4 and the text after the colon.
bool ChannelValue(const std::string& text, int* channel, std::string* value) {
    // Splits at the first colon: "2:-200" gives channel 2 and "-200". The value is not checked
    // here beyond being non-empty, since its type depends on the option.
    const size_t colon = text.find(':');
    long n = 0;
    if (colon == std::string::npos || !ToLong(text.substr(0, colon), 1, 4, &n)) return false;
    *channel = static_cast<int>(n);
    *value = text.substr(colon + 1);
    return !value->empty();
}

// A register value, decimal (negative ones in two's complement) or 0x hexadecimal.
bool ToWord(const std::string& text, uint16_t* word) {
    long n = 0;
    // The cast wraps negative numbers: -200 becomes 65336, which is 0xFF38. So -32768 and 32768
    // both give 0x8000.
    if (!ToLong(text, -32768, 0xFFFF, &n, 0)) return false;
    *word = static_cast<uint16_t>(n);
    return true;
}

// FaultSpec indexes this with the numeric value of FaultKind, so the order must follow that enum.
const char* const kKinds[] = {"none", "lost", "exc", "crc", "late"};

}  // namespace

// Takes the text apart from the end: first @K, then the parts between colons. "6:128-151:crc@1"
// gives nth 1, function 6, registers 128 to 151 and kBadCrc. *fault is untouched when the result
// is false.
bool ParseFaultSpec(const std::string& text, TargetedFault* fault) {
    TargetedFault t;
    std::string rest = text;
    const size_t at = rest.find('@');
    if (at != std::string::npos) {
        long k = 0;
        // K counts from 1. Without an @ the default of TargetedFault stays, and FaultSpec writes
        // the suffix only for a positive nth.
        if (!ToLong(rest.substr(at + 1), 1, 1000000, &k)) return false;
        t.nth = static_cast<int>(k);
        rest = rest.substr(0, at);
    }
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t colon = rest.find(':', from);
        // For the last part colon is npos, and the huge count makes substr take the rest. Two
        // colons in a row give an empty part, which the checks below refuse.
        parts.push_back(rest.substr(from, colon - from));
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return false;
    if (parts[0] == "3" || parts[0] == "6") {
        // The text is known to be the single digit 3 or 6, so subtracting '0' gives its value.
        // Function 0 stands for "any".
        t.function = parts[0][0] - '0';
    } else if (parts[0] == "any") {
        t.function = 0;
    } else {
        return false;
    }
    long first = 0;
    long last = 0;
    const std::string& regs = parts[1];
    const size_t dash = regs.find('-');
    // Tested before the dash, so "ch1-2" is not taken for a range; it fails because "1-2" is not a
    // number.
    if (regs.rfind("ch", 0) == 0) {
        long ch = 0;
        if (!ToLong(regs.substr(2), 1, 4, &ch)) return false;
        // Each channel has 32 consecutive registers starting at 0: channel 2 covers 32 to 63.
        first = 32 * (ch - 1);
        last = first + 31;
    } else if (dash != std::string::npos) {
        // Base 0 allows hexadecimal at either end. A range of one register is accepted, a reversed
        // one is not.
        if (!ToLong(regs.substr(0, dash), 0, 0xFFFF, &first, 0) ||
            !ToLong(regs.substr(dash + 1), 0, 0xFFFF, &last, 0) || last < first)
            return false;
    } else {
        if (!ToLong(regs, 0, 0xFFFF, &first, 0)) return false;
        last = first;
    }
    t.first = static_cast<int>(first);
    t.last = static_cast<int>(last);
    // With two parts only, the kind keeps the default of TargetedFault.
    if (parts.size() == 3) {
        const std::string& kind = parts[2];
        long code = 0;
        if (kind == "none") {
            t.kind = FaultKind::kNoAnswer;
        } else if (kind == "lost") {
            t.kind = FaultKind::kLostAnswer;
        } else if (kind == "crc") {
            t.kind = FaultKind::kBadCrc;
        } else if (kind == "exc") {
            t.kind = FaultKind::kException;
        } else if (kind == "late") {
            // The bare word needs its own test, because ToLong refuses the empty text after "late"
            // in the branch below. It keeps the default delay, while "late1200" sets 1.2 s. "exc"
            // and "excN" are handled in the same way.
            t.kind = FaultKind::kLate;
        } else if (kind.rfind("late", 0) == 0 && ToLong(kind.substr(4), 0, 60000, &code)) {
            t.kind = FaultKind::kLate;
            t.lateSeconds = code / 1000.0;
        } else if (kind.rfind("exc", 0) == 0 && ToLong(kind.substr(3), 0, 255, &code)) {
            t.kind = FaultKind::kException;
            t.exceptionCode = static_cast<int>(code);
        } else {
            return false;
        }
    }
    *fault = t;
    return true;
}

// The reverse of ParseFaultSpec, with the kind always spelled out. Function 6, register 38 and
// exception code 4 give "6:38:exc4"; a fault entered as "ch2" comes back as "32-63".
std::string FaultSpec(const TargetedFault& t) {
    std::string text = t.function == 0 ? "any" : std::to_string(t.function);
    text += ":" + std::to_string(t.first);
    if (t.last > t.first) text += "-" + std::to_string(t.last);
    text += std::string(":") + kKinds[static_cast<int>(t.kind)];
    if (t.kind == FaultKind::kException) text += std::to_string(t.exceptionCode);
    // Adding 0.5 before the truncating cast rounds to the nearest millisecond, so a product that
    // lands just under 1200 is still written as 1200.
    if (t.kind == FaultKind::kLate)
        text += std::to_string(static_cast<long>(t.lateSeconds * 1000.0 + 0.5));
    if (t.nth > 0) text += "@" + std::to_string(t.nth);
    return text;
}

// Reads "ADDR" or "ADDR:item,item". For "3:hw=0x150A,open=2,silent" the address is 3, version
// 0x150A, input 2 is open and the module is silent. On failure *error says why and *spec is
// unchanged.
bool ParseModuleSpec(const std::string& text, ModuleSpec* spec, std::string* error) {
    ModuleSpec m;
    const size_t colon = text.find(':');
    long n = 0;
    double d = 0;
    if (!ToLong(text.substr(0, colon), 1, 254, &n)) {
        *error = "bad address in --module '" + text + "' (1..254)";
        return false;
    }
    m.address = static_cast<int>(n);
    std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // Without a colon the loop does not run and the address alone is enough. "3:" and a trailing
    // comma both produce an empty item, which is refused as an unknown key.
    for (size_t from = 0; colon != std::string::npos;) {
        const size_t comma = rest.find(',', from);
        const std::string item = rest.substr(from, comma - from);
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        // A key without "=" gets an empty value, which the number parsers refuse, so "hw" alone is
        // an error.
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        const std::string bad = "bad " + key + " in --module '" + text + "'";
        // The branches store their field before ok is looked at. A failed parse may store a
        // leftover number, but m is then dropped without reaching *spec.
        bool ok = true;
        // Only the bare word counts; "silent=1" ends up as an unknown key.
        if (key == "silent" && eq == std::string::npos) {
            m.silent = true;
        } else if (key == "hw") {
            ok = ToLong(value, 0, 0xFFFF, &n, 0);
            m.version = static_cast<int>(n);
        } else if (key == "sn") {
            // 4095 is the largest number that fits the 12 bits PrepareBus puts into register 198.
            ok = ToLong(value, 0, 4095, &n);
            m.number = static_cast<int>(n);
        } else if (key == "turnaround") {
            ok = ToDouble(value, 0, 10000, &d);
            m.turnaround = d / 1000.0;
        } else if (key == "open") {
            ok = ToLong(value, 1, 4, &n);
            // Adds to the list, so "open=1,open=3" opens both inputs.
            m.openInputs.push_back(static_cast<int>(n));
        } else if (key == "drop" || key == "bad-crc") {
            // 0 is refused because PrepareBus reads a zero count as "not given" and would keep the
            // shared one.
            ok = ToLong(value, -1, 1000000, &n) && n != 0;
            (key == "drop" ? m.drop : m.badCrc) = static_cast<int>(n);
        } else {
            *error = "unknown key '" + key + "' in --module '" + text +
                     "' (hw, sn, turnaround, open, drop, bad-crc, silent)";
            return false;
        }
        if (!ok) {
            *error = bad;
            return false;
        }
        // Must come before the step below: npos + 1 wraps to 0 and would start the list again.
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    *spec = m;
    return true;
}

// The ranges and defaults in this text are written by hand, so a change to a limit in the parsers
// has to be repeated here. The string is a literal; the caller must not free it.
const char* SimUsage() {
    return "usage: zkl-sim --link PATH [options]\n"
           "       zkl-sim --tcp PORT [options]\n"
           "Serves a simulated ZKL module (Modbus RTU slave) on a pseudo-terminal and makes\n"
           "PATH a symbolic link to it; the link is removed on exit. Or serves it on TCP port\n"
           "PORT of 127.0.0.1, as a serial device server in raw mode (RTU frames as they\n"
           "are, the server's line set to the module's at the start); map it in COM_Map.txt\n"
           "as COM<n>=tcp://127.0.0.1:PORT.\n"
           "  --link PATH        symbolic link to create (a stale link is replaced)\n"
           "  --tcp PORT         TCP port to listen on, 127.0.0.1 only (0: any free port;\n"
           "                     the ready line names it); one master at a time\n"
           "  --rfc2217          with --tcp: RFC 2217 (Telnet COM-port control) instead of\n"
           "                     raw frames; the master sets the line of its connection\n"
           "  --addr N           slave address 1..254 (default 1)\n"
           "  --line CODE        line-setting code 0..15 (default 4: 9600 bit/s N81)\n"
           "  --hw 0xHHLL        version register: hardware code HH, firmware LL (default 0x150A)\n"
           "  --log FILE         append each request served to FILE\n"
           "  --turnaround MS    pause before answering, milliseconds (default 2)\n"
           "  --log-keep N       requests kept in memory, the oldest dropped (default 4096)\n"
           "  --no-thermal       keep measurements fixed instead of simulating the ovens\n"
           "  --quiet            no noise: PVs, AD counts and Tr exactly as modelled or set\n"
           "  --seed N           noise seed (default 1)\n"
           "Inputs (CH = channel 1..4; V = a register value, decimal, negative or 0xHHHH):\n"
           "  --open CH          input of channel CH reads open (PV and AD 32767); repeatable\n"
           "  --pv CH:V          PV register of channel CH reads V (-200 = 0xFF38); repeatable\n"
           "  --input CH:X       signal X at the input of channel CH; its AD count follows X\n"
           "                     and the TYPE: type 2 mA, 3 mV, 4 V, others deg C; repeatable\n"
           "  --tr TENTHS        Tr before the offset; register 206 = TENTHS + offset of 153\n"
           "  --status V         status bits of register 196\n"
           "  --versions V:V     registers 200 and 203 (version bytes)\n"
           "Faults, each for the next N requests answered (N = -1: all of them):\n"
           "  --drop N           no answer\n"
           "  --bad-crc N        answer with a wrong CRC\n"
           "  --exception N[:C]  exception answer with code C (default 4)\n"
           "  --delay N[:MS]     answer MS milliseconds late (default 1500)\n"
           "  --split N[:MS]     answer in two parts MS milliseconds apart (default 150)\n"
           "  --short N          answer without its last byte\n"
           "  --garbage N        random bytes instead of the answer\n"
           "  --wrong-echo N     write echo with a changed value (valid CRC)\n"
           "Faults aimed at registers, repeatable; the counted faults above leave alone a\n"
           "request one of these strikes:\n"
           "  --fail FC:REGS[:KIND][@K]\n"
           "                     fail requests of function FC (3, 6 or any) touching REGS: a\n"
           "                     register N, a range N-M (a read hits when it overlaps) or chN\n"
           "                     (the 32 parameters of channel N); KIND none (no answer, not\n"
           "                     carried out; default), lost (carried out, no answer), excC\n"
           "                     (exception code C, default 4; not carried out), crc (carried\n"
           "                     out, bad CRC) or lateMS (carried out, answered MS milliseconds\n"
           "                     late, default 1500); @K fails only the K-th matching request, "
           "else\n"
           "                     every one. Examples: --fail 6:153  --fail 6:38:exc4\n"
           "                     --fail 6:128-151:crc@1  --fail any:ch2:lost  --fail "
           "3:0x1F00:late1200@1\n"
           "Several modules on one line (RS-485), each answering its own address:\n"
           "  --module ADDR[:KEY=VALUE,...]\n"
           "                     a module at ADDR (1..254); repeatable; the other options are\n"
           "                     every module's defaults. Keys: hw=0xHHLL (version register),\n"
           "                     sn=N (running number of its serial number, default ADDR),\n"
           "                     turnaround=MS, open=CH, drop=N, bad-crc=N, silent (not\n"
           "                     answering until revived). Two modules at one address collide.\n"
           "                     While it runs, lines on standard input act on the line:\n"
           "                     'silence ADDR' and 'revive ADDR'.\n"
           "  --help             this text\n";
}

// Returns 0, or -1 with *error set at the first problem. A single-valued option given twice keeps
// the last value, while --module, --open, --pv, --input and --fail add to their lists.
int ParseSimOptions(int argc, const char* const* argv, SimOptions* o, std::string* error) {
    *o = SimOptions();
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool hasValue = false;
        // Splits at the first "=" only, so "--module=3:hw=0x150A" keeps "3:hw=0x150A" as its
        // value.
        const size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            // Goes on instead of returning, so later arguments are still checked and can still
            // cause an error.
            o->help = true;
            continue;
        }
        if (name == "--no-thermal") {
            o->config.thermal = false;
            continue;
        }
        if (name == "--quiet") {
            o->config.quiet = true;
            continue;
        }
        if (name == "--rfc2217") {
            o->rfc2217 = true;
            continue;
        }
        // Checked before a value is fetched, so that a mistyped option is reported as unknown and
        // not as lacking a value. Every name added here also needs a branch below; without one it
        // would be handled as a counted fault and end up setting wrongEcho.
        static const char* const kWithValue[] = {
            "--link",    "--tcp",        "--addr",   "--line",     "--hw",
            "--log",     "--turnaround", "--open",   "--seed",     "--drop",
            "--bad-crc", "--exception",  "--delay",  "--split",    "--short",
            "--garbage", "--wrong-echo", "--fail",   "--log-keep", "--pv",
            "--input",   "--tr",         "--status", "--versions", "--module"};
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
            // Takes the next argument even if it starts with a dash, which "--tr -50" depends on.
            // The increment keeps the loop from reading it again as an option.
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
        } else if (name == "--module") {
            ModuleSpec m;
            // Does not go through fail(), because ParseModuleSpec has already written a more exact
            // message to *error.
            if (!ParseModuleSpec(value, &m, error)) return -1;
            o->modules.push_back(m);
        } else if (name == "--tcp") {
            // Port 0 is a valid choice, so a negative tcpPort is what marks the option as not
            // given in the checks after the loop.
            if (!ToLong(value, 0, 65535, &n)) return fail(bad + " (0..65535)");
            o->tcpPort = static_cast<int>(n);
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
            // 0x150A splits into hardware 0x15 and firmware 0x0A.
            o->config.hardware = static_cast<int>(n >> 8);
            o->config.firmware = static_cast<int>(n & 0xFF);
        } else if (name == "--turnaround") {
            if (!ToDouble(value, 0, 10000, &d)) return fail(bad + " (0..10000 ms)");
            o->config.turnaround = d / 1000.0;
        } else if (name == "--open") {
            if (!ToLong(value, 1, 4, &n)) return fail(bad + " (1..4)");
            o->openInputs.push_back(static_cast<int>(n));
        } else if (name == "--log-keep") {
            // At least 1, although Module::setLogCapacity itself accepts 0.
            if (!ToLong(value, 1, 10000000, &n)) return fail(bad + " (1..10000000)");
            o->config.logCapacity = static_cast<size_t>(n);
        } else if (name == "--fail") {
            TargetedFault t;
            if (!ParseFaultSpec(value, &t)) return fail(bad + " (FC:REGS[:KIND][@K])");
            o->faults.targeted.push_back(t);
        } else if (name == "--pv" || name == "--input") {
            int ch = 0;
            std::string v;
            uint16_t word = 0;
            // Both options share the channel prefix but not the type of the value: --pv needs a
            // 16-bit register word, while --input takes a decimal number such as 12.5.
            if (!ChannelValue(value, &ch, &v)) return fail(bad + " (CH:VALUE, CH 1..4)");
            if (name == "--pv") {
                if (!ToWord(v, &word)) return fail(bad + " (CH:V, V -32768..0xFFFF)");
                o->pvs.emplace_back(ch, word);
            } else {
                if (!ToDouble(v, -1e6, 1e6, &d)) return fail(bad + " (CH:X, X a number)");
                o->inputs.emplace_back(ch, d);
            }
        } else if (name == "--tr") {
            if (!ToLong(value, -32768, 65535, &n)) return fail(bad + " (tenths)");
            // Kept as an int without wrapping to 16 bits, so -50 stays -50, unlike the words of
            // --pv and --status.
            o->rawTr = static_cast<int>(n);
        } else if (name == "--status") {
            uint16_t word = 0;
            if (!ToWord(value, &word)) return fail(bad + " (-32768..0xFFFF)");
            o->status = word;
        } else if (name == "--versions") {
            const size_t colon = value.find(':');
            uint16_t v200 = 0;
            uint16_t v203 = 0;
            // Both halves are required, and each may be decimal or hexadecimal: "0x0102:5" sets
            // register 200 to 0x0102 and 203 to 5.
            if (colon == std::string::npos || !ToWord(value.substr(0, colon), &v200) ||
                !ToWord(value.substr(colon + 1), &v203))
                return fail(bad + " (V200:V203)");
            o->versions = std::make_pair(v200, v203);
        } else if (name == "--seed") {
            if (!ToLong(value, 0, 0x7FFFFFFF, &n)) return fail(bad);
            o->config.seed = static_cast<unsigned>(n);
        } else {
            // The names left over are the counted faults, all starting with N. Whether text after
            // the colon is allowed depends on the fault and is decided below.
            if (!FaultCount(value, &count, &extra)) return fail(bad + " (N or -1)");
            Faults& f = o->faults;
            if (name == "--exception") {
                f.exception = count;
                // "--exception 3:2" means three answers with code 2. Without the second number,
                // exceptionCode keeps its earlier value.
                if (!extra.empty() && !ToLong(extra, 0, 255, &n))
                    return fail(bad + " (code 0..255)");
                if (!extra.empty()) f.exceptionCode = static_cast<int>(n);
            } else if (name == "--delay" || name == "--split") {
                // --delay and --split share the check of their milliseconds: "--delay 2:500" sets
                // count 2 and 0.5 s. If the time is left out, the stored one stays.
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
                // The faults below take a count alone, so "--drop 3:5" is refused here rather than
                // losing the 5 silently.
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
                // Only --wrong-echo can get this far, by elimination from kWithValue.
                f.wrongEcho = count;
            }
        }
    }
    // Checked after the loop, so the order of --rfc2217 and --tcp on the command line does not
    // matter.
    if (o->rfc2217 && o->tcpPort < 0) {
        *error = "--rfc2217 needs --tcp PORT";
        return -1;
    }
    // The two sides are equal when both options are missing (true, true) or both are given (false,
    // false); exactly one makes them differ and passes. --help needs neither.
    if (!o->help && o->link.empty() == (o->tcpPort < 0)) {
        *error = o->link.empty() ? "--link PATH or --tcp PORT is required"
                                 : "--link and --tcp exclude each other";
        return -1;
    }
    return 0;
}

}  // namespace zklsim
