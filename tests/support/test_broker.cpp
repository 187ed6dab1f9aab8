/*
 * Runs a mosquitto child process for a test on a loopback port picked by the kernel. The start
 * writes the configuration, forks, then tries to connect until the broker accepts; if it never
 * does, the child is stopped through the same function that callers use.
 */
#include "tests/support/test_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool takes_connections(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool up = connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return up;
}

}  // namespace

int Test_Free_Port(void) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    // Binding to port 0 makes the kernel choose a free port, which getsockname then reads back.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

pid_t Test_Broker_Start(const std::string& dir, const std::string& extra, int* port) {
    *port = Test_Free_Port();
    const std::string conf = dir + "/broker.conf";
    std::ofstream(conf) << "listener " << *port << " 127.0.0.1\nallow_anonymous true\n" << extra;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
        // Not on an ordinary user's PATH.
        execl("/usr/sbin/mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
        // Reached only when both exec calls failed; _exit skips the exit handlers copied from the
        // parent.
        _exit(127);
    }
    // 200 tries with 20 ms between them make the 4 s limit.
    for (int i = 0; i < 200; ++i) {
        if (takes_connections(*port)) return pid;
        usleep(20000);
    }
    Test_Broker_Stop(pid);
    return -1;
}

void Test_Broker_Stop(pid_t pid) {
    // A pid of -1 from a failed start must not reach kill(), where it would address every process
    // the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
