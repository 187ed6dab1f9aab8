// A pseudo-terminal pair: the test holds the master as the far end of the line, the code under
// test opens the slave by path.
#pragma once

#include <string>

class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    bool ok() const { return master_ >= 0; }
    const std::string& slavePath() const { return slavePath_; }
    int slaveFd() const { return slave_; }
    // Far-end side of the line.
    void send(const std::string& bytes) const;
    // Whatever the far end has received within the time-out (seconds), up to max bytes.
    std::string receive(int max, double timeoutSeconds) const;
    // Waits until the slave's input queue holds count bytes (the bytes have crossed the line).
    bool waitQueued(int count) const;
    void closeMaster();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
