// A serial device server's bytes into the RFC 2217 side of the tool, in chunks of the input's
// choosing: no crash, data never longer than what came, and the same data and state however
// the bytes are split.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net_channel.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int chunk = 1 + in.byte() % 16;
    const std::vector<unsigned char> bytes = in.rest();
    const char* all = reinterpret_cast<const char*>(bytes.data());
    const int n = static_cast<int>(bytes.size());

    TelnetCodec whole;
    std::string data1, reply1;
    whole.feed(all, n, &data1, &reply1);
    TelnetCodec split;
    std::string data2, reply2;
    for (int at = 0; at < n; at += chunk)
        split.feed(all + at, std::min(chunk, n - at), &data2, &reply2);

    if (data1.size() > bytes.size() || data1 != data2 || reply1 != reply2) std::abort();
    if (whole.confirmed() != split.confirmed() || whole.baudRate() != split.baudRate() ||
        whole.comPortRefused() != split.comPortRefused())
        std::abort();
    // Every 0xFF of the data goes out doubled, and nothing else changes.
    const std::string escaped = TelnetCodec::escape(data1.data(), static_cast<int>(data1.size()));
    TelnetCodec back;
    std::string data3, reply3;
    back.feed(escaped.data(), static_cast<int>(escaped.size()), &data3, &reply3);
    if (data3 != data1 || !reply3.empty()) std::abort();
    return 0;
}
