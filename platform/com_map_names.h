// The names under which the COM map lists a port, in the form the device inventory parses:
// "<name> (COMn)", with no other parenthesis in the name so the number is always found.
#pragma once

#include <string>

// A port the system lists. vendorId is the USB vendor id, or -1 when there is none; a Prolific
// adapter (0x067B) always carries the word "Prolific".
std::string ComFriendlyName(const std::string& description, const std::string& manufacturer,
                            int vendorId, const std::string& device, int number);
// A pinned path the system does not list.
std::string ComPinnedName(const std::string& path, bool pty, int number);
// A serial device server on the network, with its address: "Serial server tcp://10.0.0.5:4001
// (COM12)".
std::string ComNetName(const std::string& address, int number);
// True when the text holds "Prolific" as the inventory's matcher sees it (case-sensitive; a
// failed partial match does not restart on its own last letter).
bool ComNameSaysProlific(const std::string& text);
