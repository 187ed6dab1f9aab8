// Request frames into the simulated module, a few per input on one module so that writes are
// read back: an answer is only given to a frame for this slave with a good CRC on the right
// line, it carries the slave's address and the function code asked for, its CRC is good, and
// a read answer holds exactly the registers asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "modbus/Modbus.h"
#include "sim/zkl_sim.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Overwrites the last two bytes with the CRC of those before them, low byte first: in an 8-byte
// frame, bytes 0 to 5 are covered and 6 and 7 replaced. Under 3 bytes nothing would be covered, so
// the frame stays as it is.
void crc_into(std::vector<uint8_t>* frame) {
    if (frame->size() < 3) return;
    const int crc = Cal_CRC_16(frame->data(), static_cast<int>(frame->size() - 2));
    (*frame)[frame->size() - 2] = static_cast<uint8_t>(crc & 0xFF);
    (*frame)[frame->size() - 1] = static_cast<uint8_t>(crc >> 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    zklsim::Config config;
    config.address = 1 + in.byte() % 254;
    config.lineCode = in.byte() % 16;
    config.thermal = in.byte() & 1;
    zklsim::Module module(config);
    // Bit 7 turns a fault on, the low three bits pick which, and bits 3 to 6 give the exception
    // code: 0x92 selects case 2 with code 2.
    const int fault = in.byte();
    if (fault & 0x80) {
        zklsim::Faults f;
        switch (fault & 7) {
            case 0:
                f.drop = 1;
                break;
            case 1:
                f.badCrc = 1;
                break;
            case 2:
                f.exception = 1, f.exceptionCode = fault >> 3 & 0xF;
                break;
            case 3:
                f.split = 1;
                break;
            case 4:
                f.shortAnswer = 1;
                break;
            case 5:
                f.garbage = 1;
                break;
            case 6:
                f.wrongEcho = 1;
                break;
            default:
                f.delay = 1;
                break;
        }
        module.setFaults(f);
    }
    const bool faulty = fault & 0x80;

    double now = 1000.0;
    while (!in.empty()) {
        const int flags = in.byte();
        std::vector<uint8_t> frame(static_cast<size_t>(flags & 15));
        for (uint8_t& b : frame) b = static_cast<uint8_t>(in.byte());
        // Read before receive(), so the checks compare with the address the frame met even if the
        // frame changes it.
        const int address = module.address();
        if ((flags & 16) && !frame.empty()) frame[0] = static_cast<uint8_t>(address);
        if (flags & 32) crc_into(&frame);
        LineSettings line = module.line();
        // The result differs from the module's own rate whatever that is, so the frame arrives on
        // the wrong line.
        if (flags & 64) line.baudRate = line.baudRate == 9600 ? 19200 : 9600;

        const std::vector<zklsim::Chunk> chunks = module.receive(frame, line, now);
        std::vector<uint8_t> answer;
        double last = now;
        for (const zklsim::Chunk& c : chunks) {
            FUZZ_CHECK(c.at >= last);
            last = c.at;
            answer.insert(answer.end(), c.bytes.begin(), c.bytes.end());
        }
        // Starting after the last chunk keeps time moving forward, even when an answer was
        // delayed.
        now = last + 0.01;

        // Four bytes are the least that hold address, function and CRC; testing the size first
        // also guards frame[0].
        const bool heard = !(flags & 64) && frame.size() >= 4 &&
                           Verify_CRC_16(frame.data(), static_cast<int>(frame.size())) == 1 &&
                           frame[0] == address;
        // This holds with a fault set too. The reverse is not required: a frame that was heard may
        // go unanswered.
        if (!heard) FUZZ_CHECK(answer.empty());
        // A fault may spoil the answer on purpose, so its form is checked only without one.
        if (answer.empty() || faulty) continue;

        FUZZ_CHECK(answer.size() >= 5);
        FUZZ_CHECK(Verify_CRC_16(answer.data(), static_cast<int>(answer.size())) == 1);
        FUZZ_CHECK(answer[0] == address);
        // The top bit marks an exception, so it is masked off before the function codes are
        // compared.
        FUZZ_CHECK((answer[1] & 0x7F) == (frame[1] & 0x7F));
        if (answer[1] & 0x80) {
            FUZZ_CHECK(answer.size() == 5);
        } else if (frame[1] == 3) {
            const int count = frame[4] << 8 | frame[5];
            FUZZ_CHECK(frame.size() == 8 && count >= 1);
            // Three head bytes, two per register and two of CRC: 2 registers make 9 bytes.
            FUZZ_CHECK(answer.size() == 5 + 2 * static_cast<size_t>(count));
            FUZZ_CHECK(answer[2] == 2 * count);
        } else {
            // Only a write is left here, answered by its own request byte for byte; other
            // functions may get nothing but an exception.
            FUZZ_CHECK(frame[1] == 6 && answer == frame);
        }
    }
    return 0;
}
