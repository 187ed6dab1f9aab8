// Answers into the one Modbus transaction: any bytes, with a valid CRC or not, and flushes and
// writes that fail. The result is 1 or negative, no value lands past the count asked for, the
// request carries the address used, and a success holds what the answer said.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "modbus/Modbus.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/modbus/scripted_port.h"
#include "uart/UART.h"

namespace {

constexpr int kPort = 7;
std::shared_ptr<PortScript> gvScript;

void crc_into(std::vector<unsigned char>* frame) {
    if (frame->size() < 3) return;
    const int crc = Cal_CRC_16(frame->data(), static_cast<int>(frame->size() - 2));
    (*frame)[frame->size() - 2] = static_cast<unsigned char>(crc & 0xFF);
    (*frame)[frame->size() - 1] = static_cast<unsigned char>(crc >> 8);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzEnterScratchDir();
    ClockSetVirtual(true);
    gvScript = std::make_shared<PortScript>();
    Rs232SetBackend(MakeScriptedBackend(gvScript));
    FuzzWrite("COM_Map.txt", "COM7=/fuzz\n");
    if (OpenComConfig(kPort, "COM7", 9600, 0, 8, 1, 0, 0) < 0) std::abort();
    SetComTime(kPort, 1.0);
    gvCOM = kPort;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int flags = in.byte();
    const bool write = flags & 1;
    const int slave = in.byte() | (flags & 2 ? 0x100 : 0);  // only the low 8 bits go out
    const int start = in.u16();
    // Reads of 1..125 registers fit a frame; a few counts outside that check the refusal.
    const int count = write ? in.u16() - 0x8000 : in.byte() % 130;
    const int fc = write ? 6 : 3;

    PortScript& s = *gvScript;
    s = PortScript();
    if (flags & 4) s.flushOutStatus = -1 - in.byte() % 9;
    if (flags & 8) s.flushInStatus = -1 - in.byte() % 9;
    if (flags & 16) s.writeResult = in.byte() % 12 - 3;  // short, or a negative status
    if (flags & 32) s.readResult = -1 - in.byte() % 9;
    std::vector<unsigned char> answer = in.rest();
    // A well-formed head lets the check get past the length and the CRC.
    if (flags & 64) {
        const size_t length = write ? 8 : 2 * static_cast<size_t>(count > 0 ? count : 0) + 5;
        answer.resize(length);
        answer[0] = static_cast<unsigned char>(slave);
        answer[1] = static_cast<unsigned char>(fc);
        if (!write && (flags & 2) == 0) answer[2] = static_cast<unsigned char>(2 * count);
    }
    if (flags & 128) crc_into(&answer);
    s.answer = answer;

    constexpr int kGuard = 8;
    constexpr int kSentinel = -777;
    std::vector<int> values(130 + kGuard, kSentinel);
    const int r = Mobus_RW_datas(slave, fc, start, count, 0.1f, values.data());

    FUZZ_CHECK(r == 1 || r < 0);
    const int asked = write ? 0 : (count >= 1 && count <= 125 ? count : 0);
    for (size_t i = static_cast<size_t>(asked); i < values.size(); i++)
        FUZZ_CHECK(values[i] == kSentinel);
    if (!s.sent.empty()) {
        FUZZ_CHECK(s.sent.size() == 8);
        FUZZ_CHECK(s.sent[0] == (slave & 0xFF));
        FUZZ_CHECK(s.sent[1] == fc);
        FUZZ_CHECK(s.sent[2] == (start >> 8) && s.sent[3] == (start & 0xFF));
        FUZZ_CHECK(Verify_CRC_16(s.sent.data(), 8) == 1);
    }
    if (r == 1) {
        FUZZ_CHECK(!s.sent.empty());
        const size_t length = write ? 8 : 2 * static_cast<size_t>(asked) + 5;
        FUZZ_CHECK(answer.size() >= length);
        FUZZ_CHECK(Verify_CRC_16(answer.data(), static_cast<int>(length)) == 1);
        if (write) {
            FUZZ_CHECK(answer[6] == s.sent[6] && answer[7] == s.sent[7]);
        } else {
            const int held = std::min(asked, answer[2] / 2);
            for (int i = 0; i < held; i++)
                FUZZ_CHECK(values[i] == (answer[3 + 2 * i] << 8 | answer[4 + 2 * i]));
        }
    }
    if ((flags & 4) && (write || asked)) FUZZ_CHECK(r == s.flushOutStatus && s.sent.empty());
    return 0;
}
