// A serial backend that plays back one scripted answer and records what was sent, for the link
// faults a real module cannot be made to produce (a short write, a failing flush, odd fields).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/serial_backend.h"

struct PortScript {
    int flushOutStatus = 0;
    int flushInStatus = 0;
    int writeResult = -100;             // -100: all bytes written; otherwise returned as is
    int readResult = 0;                 // negative: returned as the read's status
    std::vector<unsigned char> answer;  // bytes the module sends back
    // Filled in by the channel.
    std::vector<unsigned char> sent;
    int writes = 0;
    int reads = 0;
    double readAt = -1;  // clock reading when the read began
};

// Bytes from hex text: "01 03 1F 00".
std::vector<unsigned char> HexBytes(const std::string& hex);

std::shared_ptr<SerialBackend> MakeScriptedBackend(std::shared_ptr<PortScript> script);
