// The working files of the subsystem: rewritten whole, read back line by line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Overwrites the file in place and cuts it to the new length where it was longer. Opening it
// with truncation instead costs a journal update and, on ext4, a flush on close (its guard for
// files replaced by truncation): about 1 to 2 ms a file, on every step of a scan.
int uart_write_file(const char* name, const std::string& content, std::string* why) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return write_failed(name, errno, why);
    struct stat st {};
    const off_t old_size = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    size_t done = 0;
    int write_err = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            write_err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // After a failed write the file holds what was written, never an older content's tail.
    if ((old_size < 0 || old_size > static_cast<off_t>(done)) &&
        ::ftruncate(fd, static_cast<off_t>(done)) != 0 && !write_err)
        write_err = errno;
    if (::close(fd) != 0 && !write_err) write_err = errno;
    return write_err ? write_failed(name, write_err, why) : 0;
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
