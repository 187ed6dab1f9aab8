#include "logger/log_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A front this far into the file, and past half of it, has the rest moved to the start.
constexpr long kCompactAt = 8L << 20;
constexpr long kMaxLine = 8192;

}  // namespace

DiskQueue::~DiskQueue() {
    if (fd_ >= 0) ::close(fd_);
    if (head_fd_ >= 0) ::close(head_fd_);
}

int DiskQueue::open(const std::string& path, long max_lines, std::string* why) {
    path_ = path;
    max_ = max_lines;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    head_fd_ = ::open((path + ".head").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0 || head_fd_ < 0) {
        *why = "cannot open the queue " + path + ": " + std::strerror(errno);
        return -1;
    }
    size_ = ::lseek(fd_, 0, SEEK_END);
    char text[32] = {0};
    const ssize_t n = ::pread(head_fd_, text, sizeof text - 1, 0);
    head_ = n > 0 ? std::atol(text) : 0;
    if (head_ < 0 || head_ > size_) head_ = 0;
    // A line cut short by a crash at the end is left out.
    long at = head_;
    std::string line;
    long end = 0;
    while (line_at(at, &line, &end)) {
        ++pending_;
        at = end;
    }
    if (at < size_) {
        if (::ftruncate(fd_, at) == 0) size_ = at;
    }
    cursor_ = head_;
    unsent_ = pending_;
    return 0;
}

bool DiskQueue::line_at(long offset, std::string* line, long* end) const {
    if (offset >= size_) return false;
    char buffer[kMaxLine];
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
    if (n <= 0) return false;
    const void* nl = std::memchr(buffer, '\n', static_cast<size_t>(n));
    if (!nl) return false;
    const long len = static_cast<const char*>(nl) - buffer;
    line->assign(buffer, static_cast<size_t>(len));
    *end = offset + len + 1;
    return true;
}

int DiskQueue::push(const std::string& line, std::string* why) {
    const std::string text = line + "\n";
    if (static_cast<long>(text.size()) > kMaxLine) {
        *why = "a reading too long for the queue";
        return -1;
    }
    const ssize_t n = ::pwrite(fd_, text.data(), text.size(), size_);
    if (n != static_cast<ssize_t>(text.size())) {
        *why =
            "cannot write the queue " + path_ + ": " + (n < 0 ? std::strerror(errno) : "disk full");
        if (::ftruncate(fd_, size_) != 0) {
        }  // a part line goes
        return -1;
    }
    size_ += n;
    ++pending_;
    ++unsent_;
    // Past the bound the oldest go: at the front, handed out or not.
    while (pending_ > max_) {
        std::string drop;
        long end = 0;
        if (!line_at(head_, &drop, &end)) break;
        if (cursor_ == head_) {
            cursor_ = end;
            --unsent_;
        }
        head_ = end;
        --pending_;
        ++dropped_;
    }
    if (dropped_) save_head();
    return 0;
}

bool DiskQueue::next(std::string* line, long* end) {
    if (cursor_ < head_) {
        cursor_ = head_;
        unsent_ = pending_;
    }
    if (!line_at(cursor_, line, end)) return false;
    cursor_ = *end;
    --unsent_;
    *end += base_;  // outlives a compaction
    return true;
}

void DiskQueue::unread(long end, size_t length) {
    const long start = end - base_ - static_cast<long>(length) - 1;
    if (start >= head_ && start < cursor_) {
        cursor_ = start;
        ++unsent_;
    }
}

void DiskQueue::rewind() {
    cursor_ = head_;
    unsent_ = pending_;
}

void DiskQueue::ack(long end) {
    end -= base_;
    if (end <= head_) return;  // dropped by the bound meanwhile, or already acknowledged
    std::string line;
    long at = head_, e = 0;
    while (at < end && line_at(at, &line, &e)) {
        at = e;
        --pending_;
    }
    head_ = at;
    if (cursor_ < head_) cursor_ = head_;
    if (head_ >= size_ || head_ > kCompactAt) compact();
    save_head();
}

void DiskQueue::save_head() {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%020ld\n", head_);
    if (::pwrite(head_fd_, text, static_cast<size_t>(n), 0) != n) {
    }  // the next acknowledgement writes it again; at worst a restart sends some twice
}

void DiskQueue::compact() {
    if (head_ >= size_) {
        // All acknowledged: the file starts again empty.
        if (::ftruncate(fd_, 0) == 0) {
            base_ += size_;
            size_ = head_ = cursor_ = 0;
            pending_ = unsent_ = 0;
        }
        return;
    }
    if (head_ * 2 < size_) return;
    // The rest to a new file, renamed over the old one: a crash leaves one or the other whole.
    const std::string tmp = path_ + ".tmp";
    const int out = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return;
    char buffer[65536];
    long at = head_, written = 0;
    bool ok = true;
    while (at < size_) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n <= 0 || ::write(out, buffer, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
        at += n;
        written += n;
    }
    if (!ok || ::fsync(out) != 0 || ::rename(tmp.c_str(), path_.c_str()) != 0) {
        ::close(out);
        ::unlink(tmp.c_str());
        return;
    }
    ::close(fd_);
    fd_ = out;
    cursor_ -= head_;
    base_ += head_;
    head_ = 0;
    size_ = written;
}
