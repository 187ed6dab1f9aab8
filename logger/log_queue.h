// Readings not yet published, on disk, in order: one "topic<TAB>payload" line each, appended at
// the end, sent from the front. A side file holds the offset of the first line not yet
// acknowledged, so a restart sends what the last run could not. Bounded: past the bound the
// oldest lines go, and they are counted.
#pragma once

#include <string>

class DiskQueue {
  public:
    DiskQueue() = default;
    DiskQueue(const DiskQueue&) = delete;
    DiskQueue& operator=(const DiskQueue&) = delete;
    ~DiskQueue();

    // Opens (or makes) the queue at path, keeping what a last run left. 0, or -1 with *why.
    int open(const std::string& path, long max_lines, std::string* why);
    // Appends one line (no newline in it). 0, or -1 with *why (a full disk).
    int push(const std::string& line, std::string* why);
    // The next line not yet handed out, and where it ends (for ack; compactions keep it valid).
    // False when none.
    bool next(std::string* line, long* end);
    // Takes back the line next() just handed out (its end), to be handed out again.
    void unread(long end, size_t length);
    // Hands out again from the first line not yet acknowledged.
    void rewind();
    // Every line up to `end` has arrived; the front moves there.
    void ack(long end);

    long pending() const { return pending_; }  // lines not yet acknowledged
    long unsent() const { return unsent_; }    // lines not yet handed out
    long dropped() const { return dropped_; }  // lines the bound has dropped, in all

  private:
    bool line_at(long offset, std::string* line, long* end) const;
    void save_head();
    void compact();

    int fd_ = -1;
    int head_fd_ = -1;
    std::string path_;
    long max_ = 0;
    long base_ = 0;  // bytes compacted away before the file's start: offsets handed out count them
    long size_ = 0;  // end of the file
    long head_ = 0;  // first line not acknowledged
    long cursor_ = 0;  // first line not handed out
    long pending_ = 0;
    long unsent_ = 0;
    long dropped_ = 0;
};
