/*
 * Builds the display names of serial ports. Text from outside passes through clean() first and
 * with_number() adds the COM number last, so the closing "(COMn)" holds the name's only
 * parentheses.
 */
#include "platform/com_map_names.h"

namespace {

constexpr int kProlificVendorId = 0x067B;
// The inventory reads lines of up to 255 characters; leave room for " (COM256)".
constexpr size_t kMaxNameLength = 200;

// Parentheses would let the inventory's "(COM" search start or stop inside the name.
std::string clean(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The cast below keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative
        // and becoming blanks.
        if (c == '(')
            c = '[';
        else if (c == ')')
            c = ']';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
        // Tested after the replacements, so control characters collapse with real blanks: "A\t
        // (B)" gives "A [B]".
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > kMaxNameLength) out.resize(kMaxNameLength);
    return out;
}

std::string with_number(const std::string& name, int number) {
    return name + " (COM" + std::to_string(number) + ")";
}

}  // namespace

bool ComNameSaysProlific(const std::string& text) {
    static const char kWord[] = "Prolific";
    size_t matched = 0;
    for (char c : text) {
        if (c == kWord[matched]) {
            // 8 is the length of kWord; returning here keeps the index off its terminator.
            if (++matched == 8) return true;
        } else {
            // The mismatching letter is not tried again as a first letter, so "PProlific" gives
            // false.
            matched = 0;
        }
    }
    return false;
}

std::string ComFriendlyName(const std::string& description, const std::string& manufacturer,
                            int vendorId, const std::string& device, int number) {
    const std::string desc = clean(description);
    const std::string maker = clean(manufacturer);
    std::string name;
    // The maker is left out when the description already contains it.
    if (!maker.empty() && !desc.empty() && desc.find(maker) == std::string::npos)
        name = maker + " " + desc;
    else if (!desc.empty())
        name = desc;
    else if (!maker.empty())
        name = maker;
    else
        name = "Serial port " + clean(device);
    // The word goes in front so that clean()'s cut at the end cannot remove it.
    if (vendorId == kProlificVendorId && !ComNameSaysProlific(name))
        name = clean("Prolific " + name);
    return with_number(name, number);
}

std::string ComPinnedName(const std::string& path, bool pty, int number) {
    return with_number((pty ? "Virtual serial port " : "Serial port ") + clean(path), number);
}

std::string ComNetName(const std::string& address, int number) {
    return with_number("Serial server " + clean(address), number);
}
