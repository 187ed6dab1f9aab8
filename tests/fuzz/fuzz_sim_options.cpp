// zkl-sim's command line, any words: the result is 0 or negative, a refusal says why, and what
// is accepted is within the ranges the simulated module takes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_options.h"
#include "tests/fuzz/fuzz_support.h"

// Splits the input at zero bytes into words, parses them as a command line and builds a module
// from an accepted configuration. A refusal returns early, so the range checks see accepted
// options only.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // The program name takes the first slot, as in main, so at most 39 words come from the input;
    // bytes "a", 0, "b" give three words.
    std::vector<std::string> words = {"zkl-sim"};
    while (!in.empty() && words.size() < 40) words.push_back(in.part(0));
    // These pointers refer into the strings of words, which must not grow or change until parsing
    // is done.
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    // Ends the array as main's argv does; the count passed below leaves it out.
    argv.push_back(nullptr);

    zklsim::SimOptions o;
    std::string error;
    const int r = zklsim::ParseSimOptions(static_cast<int>(words.size()), argv.data(), &o, &error);
    FUZZ_CHECK(r == 0 || r < 0);
    if (r < 0) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Port 0 counts as given here; only a negative one means no port.
    FUZZ_CHECK(o.help || !o.link.empty() || o.tcpPort >= 0);
    const zklsim::Config& c = o.config;
    FUZZ_CHECK(c.address >= 1 && c.address <= 254);
    LineSettings line;
    FUZZ_CHECK(c.lineCode >= 0 && c.lineCode <= 15 && zklsim::LineFromCode(c.lineCode, &line));
    FUZZ_CHECK(c.hardware >= 0 && c.hardware <= 0xFF && c.firmware >= 0 && c.firmware <= 0xFF);
    FUZZ_CHECK(c.turnaround >= 0 && c.turnaround <= 10.0);
    for (int ch : o.openInputs) FUZZ_CHECK(ch >= 1 && ch <= 4);
    const zklsim::Faults& f = o.faults;
    // Only the lower bound is checked: -1 passes, -2 stops the run.
    for (int n :
         {f.drop, f.badCrc, f.exception, f.delay, f.split, f.shortAnswer, f.garbage, f.wrongEcho})
        FUZZ_CHECK(n >= -1);
    FUZZ_CHECK(f.exceptionCode >= 0 && f.exceptionCode <= 255);
    FUZZ_CHECK(f.delaySeconds >= 0 && f.delaySeconds <= 60.0);
    FUZZ_CHECK(f.splitGapSeconds >= 0 && f.splitGapSeconds <= 60.0);
    // The module takes what was accepted.
    zklsim::Module module(c);
    // A constructor that clamped or replaced either value would stop the run here.
    FUZZ_CHECK(module.address() == c.address && module.lineCode() == c.lineCode);
    return 0;
}
