// Helpers shared by the fuzz targets: a private scratch folder, a cursor over the input, and a
// check that stops the run with the broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(cond)                                                                      \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int byte() { return at_ < size_ ? data_[at_++] : 0; }
    int u16() {
        const int high = byte();
        return high << 8 | byte();
    }
    bool empty() const { return at_ >= size_; }
    std::vector<unsigned char> rest() {
        std::vector<unsigned char> out(data_ + at_, data_ + size_);
        at_ = size_;
        return out;
    }
    // Bytes up to the next separator (consumed) or the end.
    std::string part(uint8_t separator) {
        std::string out;
        while (at_ < size_ && data_[at_] != separator) out += static_cast<char>(data_[at_++]);
        if (at_ < size_) at_++;
        return out;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Makes <tmp>/bin and <tmp>/ui (the panel files) and changes into bin/, as the tool runs.
void FuzzEnterScratchDir();
void FuzzWrite(const char* name, const std::string& content);
std::string FuzzRead(const char* name);
