// Several modules on one line. Every module hears every request; a module answers only its own
// address, so normally one answer comes back. Two modules at one address (new modules all come
// at address 1) answer together: where their answers overlap in time the line carries neither
// cleanly. RS-485 drivers fighting give no defined level; the model takes the AND of the two
// bytes (a driven 0 wins), which breaks the CRC unless the answers are identical.
#include <algorithm>

#include "sim/zkl_sim.h"

namespace zklsim {

namespace {

// One answer flattened to its bytes with the time each byte is complete on the line.
struct Timed {
    std::vector<uint8_t> bytes;
    std::vector<double> at;
};

Timed Flatten(const std::vector<Chunk>& chunks, double perChar) {
    Timed t;
    for (const Chunk& c : chunks) {
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            t.bytes.push_back(c.bytes[i]);
            t.at.push_back(c.at - (c.bytes.size() - 1 - i) * perChar);
        }
    }
    return t;
}

}  // namespace

Bus::Bus(std::vector<std::shared_ptr<Module>> modules) : modules_(std::move(modules)) {}

void Bus::add(std::shared_ptr<Module> module) {
    std::lock_guard<std::mutex> lock(mutex_);
    modules_.push_back(std::move(module));
}

std::vector<std::shared_ptr<Module>> Bus::modules() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return modules_;
}

std::shared_ptr<Module> Bus::at(int address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& m : modules_)
        if (m->address() == address) return m;
    return nullptr;
}

size_t Bus::collisions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return collisions_;
}

std::vector<Chunk> Bus::receive(const std::vector<uint8_t>& frame, const LineSettings& line,
                                double now) {
    std::vector<std::vector<Chunk>> answers;
    for (const auto& m : modules()) {
        std::vector<Chunk> a = m->receive(frame, line, now);
        if (!a.empty()) answers.push_back(std::move(a));
    }
    if (answers.empty()) return {};
    if (answers.size() == 1) return std::move(answers.front());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++collisions_;
    }
    // Bytes that overlap by position are mixed; the line ends when the last answer ends.
    const double perChar = CharSeconds(line);
    Timed mixed = Flatten(answers.front(), perChar);
    for (size_t k = 1; k < answers.size(); ++k) {
        const Timed other = Flatten(answers[k], perChar);
        for (size_t i = 0; i < other.bytes.size(); ++i) {
            if (i < mixed.bytes.size()) {
                mixed.bytes[i] &= other.bytes[i];
                mixed.at[i] = std::max(mixed.at[i], other.at[i]);
            } else {
                mixed.bytes.push_back(other.bytes[i]);
                mixed.at.push_back(other.at[i]);
            }
        }
    }
    std::vector<Chunk> out;
    for (size_t i = 0; i < mixed.bytes.size(); ++i)
        out.push_back(Chunk{mixed.at[i], {mixed.bytes[i]}});
    std::sort(out.begin(), out.end(), [](const Chunk& a, const Chunk& b) { return a.at < b.at; });
    return out;
}

}  // namespace zklsim
