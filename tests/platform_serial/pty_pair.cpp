/*
 * Opens a pseudo-terminal pair and moves bytes through its master, with every wait bounded so that
 * a silent line cannot hang a test. The slave descriptor stays open for the object's whole life,
 * to look at line settings and at the input queue, while the master can be closed early to play an
 * unplugged device.
 */
#include "tests/platform_serial/pty_pair.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

PtyPair::PtyPair() {
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        // With both at -1, ok() is false and nothing is closed later.
        master_ = slave_ = -1;
        return;
    }
    slavePath_ = name;
}

PtyPair::~PtyPair() {
    closeMaster();
    if (slave_ >= 0) close(slave_);
}

void PtyPair::closeMaster() {
    if (master_ >= 0) close(master_);
    // Lets the destructor call this again without closing a number that may since belong to
    // another file.
    master_ = -1;
}

void PtyPair::send(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string PtyPair::receive(int max, double timeoutSeconds) const {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    while (static_cast<int>(got.size()) < max) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        // Waits only for what is left of the deadline, so an answer in several pieces does not
        // stretch the time-out.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[256];
        const ssize_t n = read(master_, buf, std::min<size_t>(sizeof buf, max - got.size()));
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

bool PtyPair::waitQueued(int count) const {
    // Up to 2000 tries with 1 ms pauses, so it gives up after about two seconds at the earliest.
    for (int i = 0; i < 2000; i++) {
        int queued = 0;
        if (ioctl(slave_, FIONREAD, &queued) == 0 && queued >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
