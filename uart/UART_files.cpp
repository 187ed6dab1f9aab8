// The working files of the subsystem: rewritten whole, read back line by line.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "uart/UART_internal.h"

namespace {

int write_failed(const char* name, int err, std::string* why) {
    const std::string text = std::string("Cannot write ") + name + ": " + std::strerror(err);
    if (why)
        *why = text;
    else
        uart_note(text);
    return -1;
}

}  // namespace

int uart_write_file(const char* name, const std::string& content, std::string* why) {
    std::FILE* f = std::fopen(name, "w");
    if (!f) return write_failed(name, errno, why);
    const bool complete = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    const int write_err = complete ? 0 : errno;
    if (std::fclose(f) != 0) return write_failed(name, write_err ? write_err : errno, why);
    if (!complete) return write_failed(name, write_err ? write_err : EIO, why);
    return 0;
}

bool uart_read_lines(const char* name, std::vector<std::string>* lines) {
    lines->clear();
    std::FILE* f = std::fopen(name, "r");
    if (!f) return false;
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            lines->push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    std::fclose(f);
    return true;
}
