// COM numbers that stand for a serial device server on the network: the port names, the
// reasons in words, and the serial operations against a server played by the test on
// 127.0.0.1 (accepting, answering, closing, refusing, and never answering a connect).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/net_channel.h"
#include "platform/port_name.h"
#include "platform/rs232.h"
#include "tests/support/test_workdir.h"

namespace {

constexpr int kPort = 7;

struct NameCase {
    const char* text;
    PortKind kind;
    const char* host;
    int tcpPort;
};

TEST(PortName, ParsesWhatTheMapAndACommandLineMayHold) {
    const NameCase cases[] = {
        {"tcp://10.0.0.5:4001", PortKind::kTcp, "10.0.0.5", 4001},
        {"TCP://gateway-3.plant.example:502", PortKind::kTcp, "gateway-3.plant.example", 502},
        {"tcp://[::1]:4001", PortKind::kTcp, "::1", 4001},
        {"rfc2217://10.0.0.5:2217", PortKind::kRfc2217, "10.0.0.5", 2217},
        {"tcp://127.0.0.1:65535", PortKind::kTcp, "127.0.0.1", 65535},
        {"COM12", PortKind::kComNumber, "", 0},
        {"/dev/ttyUSB0", PortKind::kDevice, "", 0},
        // Refused: no port, port 0 or too big, a path or user part, a blank, odd characters.
        {"tcp://10.0.0.5", PortKind::kInvalid, "", 0},
        {"tcp://10.0.0.5:0", PortKind::kInvalid, "", 0},
        {"tcp://10.0.0.5:65536", PortKind::kInvalid, "", 0},
        {"tcp://10.0.0.5:4001/x", PortKind::kInvalid, "", 0},
        {"tcp://user@10.0.0.5:4001", PortKind::kInvalid, "", 0},
        {"tcp://10.0.0.5 :4001", PortKind::kInvalid, "", 0},
        {"tcp://:4001", PortKind::kInvalid, "", 0},
        {"tcp://-x:4001", PortKind::kInvalid, "", 0},
        {"tcp://$(reboot):1", PortKind::kInvalid, "", 0},
        {"tcp://[::1:4001", PortKind::kInvalid, "", 0},
        {"tcp://::1:4001", PortKind::kInvalid, "", 0},
        {"COM0", PortKind::kInvalid, "", 0},
        {"COM257", PortKind::kInvalid, "", 0},
        {"ttyUSB0", PortKind::kInvalid, "", 0},
        {"", PortKind::kInvalid, "", 0},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        const PortName name = ParsePortName(c.text);
        EXPECT_EQ(name.kind, c.kind);
        EXPECT_EQ(name.host, c.host);
        EXPECT_EQ(name.tcpPort, c.tcpPort);
        EXPECT_EQ(name.error.empty(), c.kind != PortKind::kInvalid) << name.error;
    }
    EXPECT_EQ(ParsePortName("COM12").number, 12);
    EXPECT_EQ(NetPortAddress(ParsePortName("tcp://[::1]:4001")), "[::1]:4001");
    EXPECT_EQ(NetPortAddress(ParsePortName("tcp://10.0.0.5:4001")), "10.0.0.5:4001");
}

TEST(NetFailureText, SaysWhatBecameOfTheConnection) {
    const std::string a = "10.0.0.5:4001";
    const struct {
        NetStage stage;
        int err;
        const char* text;
    } cases[] = {
        {NetStage::kConnect, ECONNREFUSED, "connection to 10.0.0.5:4001 refused"},
        {NetStage::kConnect, EHOSTUNREACH, "connection to 10.0.0.5:4001: no route"},
        {NetStage::kConnect, ENETUNREACH, "connection to 10.0.0.5:4001: no route"},
        {NetStage::kConnect, ETIMEDOUT,
         "connection to 10.0.0.5:4001 timed out (no answer from the server)"},
        {NetStage::kTransfer, 0, "connection to 10.0.0.5:4001 closed by the server"},
        {NetStage::kTransfer, ECONNRESET, "connection to 10.0.0.5:4001 closed by the server"},
        {NetStage::kTransfer, EHOSTUNREACH, "connection to 10.0.0.5:4001: no route"},
    };
    for (const auto& c : cases) EXPECT_EQ(NetFailureText(a, c.stage, c.err), c.text);
}

// A listening socket on 127.0.0.1 at a port (0: a free one), played by the test itself.
class Listener {
  public:
    explicit Listener(int backlog = 4, int port = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A restarted server takes its port back while the old connection lingers.
        const int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t len = sizeof addr;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            listen(fd_, backlog) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
    }
    ~Listener() {
        drop();
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }
    // Takes the next connection, waiting up to two seconds; false when none came.
    bool accept_one() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 2000) != 1) return false;
        drop();
        client_ = accept(fd_, nullptr, nullptr);
        return client_ >= 0;
    }
    std::string receive(size_t count) {
        std::string got;
        while (got.size() < count) {
            pollfd p{client_, POLLIN, 0};
            if (poll(&p, 1, 2000) != 1) break;
            char buf[64];
            const ssize_t n = recv(client_, buf, std::min(sizeof buf, count - got.size()), 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    void send_bytes(const std::string& bytes) {
        ASSERT_EQ(send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void drop() {
        if (client_ >= 0) close(client_);
        client_ = -1;
    }
    void stop() {
        drop();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    int client_ = -1;
    int port_ = 0;
};

// A port of 127.0.0.1 where nothing listens: bound once, then let go.
int closed_port() {
    Listener l;
    return l.port();
}

class NetPort : public ::testing::Test {
  protected:
    void TearDown() override {
        for (int port = 1; port <= 256; port++) CloseCom(port);
    }
    void map(int tcpPort) {
        work.write("COM_Map.txt", "COM" + std::to_string(kPort) +
                                      "=tcp://127.0.0.1:" + std::to_string(tcpPort) + "\n");
    }
    std::string address(int tcpPort) const { return "127.0.0.1:" + std::to_string(tcpPort); }
    // One exchange as the transaction makes it: flushes, the request, the answer.
    std::string exchange(Listener* server, const std::string& request, const std::string& answer) {
        if (FlushOutQ(kPort) < 0 || FlushInQ(kPort) < 0) return "flush: " + ComLastErrorText(kPort);
        if (ComWrt(kPort, request.data(), static_cast<int>(request.size())) < 0)
            return "write: " + ComLastErrorText(kPort);
        if (server->receive(request.size()) != request) return "the server heard something else";
        server->send_bytes(answer);
        std::string buf(answer.size(), '\0');
        const int n = ComRd(kPort, buf.data(), static_cast<int>(buf.size()));
        if (n < 0) return "read: " + ComLastErrorText(kPort);
        return buf.substr(0, static_cast<size_t>(n));
    }

    TestWorkdir work;
    const std::string request_{"\x01\x03\x1F\x00\x00\x01\x83\xDE", 8};
    const std::string answer_{"\x01\x03\x02\x15\x0A\x36\xD3", 7};
};

TEST_F(NetPort, BytesGoBothWaysAsTheyAreAndTheLineSettingsAreTheServers) {
    Listener server;
    ASSERT_GT(server.port(), 0);
    map(server.port());
    ASSERT_EQ(OpenComConfig(kPort, "COM7", 19200, 2, 8, 1, 0, 0), 0) << ComLastErrorText(kPort);
    ASSERT_EQ(SetComTime(kPort, 0.2), 0);
    ASSERT_TRUE(server.accept_one());
    EXPECT_EQ(exchange(&server, request_, answer_), answer_);
    EXPECT_EQ(ComLastErrorText(kPort), "");
    EXPECT_EQ(ComLineNote(kPort), "COM7 is tcp://127.0.0.1:" + std::to_string(server.port()) +
                                      ": the line settings are the server's own (19200 E81 not "
                                      "applied)");

    // Silence is a time-out, as on a serial line: no bytes, no error.
    const auto t0 = std::chrono::steady_clock::now();
    char buf[7];
    EXPECT_EQ(ComRd(kPort, buf, 7), 0);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(took, 0.2);
    EXPECT_LT(took, 0.4);
    CloseCom(kPort);
    EXPECT_EQ(ComLineNote(kPort), "");
}

// The server drops an idle connection (a restart, an idle time-out): the next transaction
// connects again before its request goes out, and nothing fails.
TEST_F(NetPort, ConnectionClosedWhileIdleComesBackWithTheNextTransaction) {
    Listener server;
    map(server.port());
    ASSERT_EQ(OpenCom(kPort, "COM7"), 0) << ComLastErrorText(kPort);
    ASSERT_EQ(SetComTime(kPort, 0.5), 0);
    ASSERT_TRUE(server.accept_one());
    EXPECT_EQ(exchange(&server, request_, answer_), answer_);
    server.drop();
    ASSERT_EQ(FlushOutQ(kPort), 0) << ComLastErrorText(kPort);
    ASSERT_TRUE(server.accept_one());
    EXPECT_EQ(exchange(&server, request_, answer_), answer_);
}

// Closed while an answer is awaited, then nobody listening: "closed by the server", then
// "refused" on each call, then the server back and the port with it.
TEST_F(NetPort, ServerGoneMidExchangeFailsThatOneAndTheNextConnectsWhenItIsBack) {
    auto server = std::make_unique<Listener>();
    const int port = server->port();
    map(port);
    ASSERT_EQ(OpenCom(kPort, "COM7"), 0) << ComLastErrorText(kPort);
    ASSERT_EQ(SetComTime(kPort, 1.0), 0);
    ASSERT_TRUE(server->accept_one());
    ASSERT_EQ(ComWrt(kPort, request_.data(), 8), 8);
    ASSERT_EQ(server->receive(8), request_);
    server->stop();
    char buf[7];
    EXPECT_EQ(ComRd(kPort, buf, 7), kComErrIo);
    EXPECT_EQ(ComLastErrorText(kPort),
              "COM7: connection to " + address(port) + " closed by the server");
    EXPECT_EQ(FlushOutQ(kPort), kComErrNoDevice);
    EXPECT_EQ(ComLastErrorText(kPort), "COM7: connection to " + address(port) + " refused");

    // Back on the same port (as a restarted server is).
    server = std::make_unique<Listener>(4, port);
    ASSERT_EQ(server->port(), port);
    EXPECT_EQ(FlushOutQ(kPort), 0) << ComLastErrorText(kPort);
    ASSERT_TRUE(server->accept_one());
    EXPECT_EQ(exchange(server.get(), request_, answer_), answer_);
    EXPECT_EQ(ComLastErrorText(kPort), "");
}

TEST_F(NetPort, RefusedAndUnansweredConnectionsSayWhichAtTheOpen) {
    const int closed = closed_port();
    map(closed);
    EXPECT_EQ(OpenCom(kPort, "COM7"), kComErrNoDevice);
    EXPECT_EQ(ComLastErrorText(kPort), "COM7: connection to " + address(closed) + " refused");

    // A server whose queue of connections is full drops further connection requests unanswered,
    // as an address with nothing behind it does: the open gives up after its time-out.
    Listener full(0);
    std::vector<int> waiting;
    for (int i = 0; i < 2; i++) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(full.port()));
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        waiting.push_back(fd);
    }
    map(full.port());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenCom(kPort, "COM7"), kComErrNoDevice);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(ComLastErrorText(kPort), "COM7: connection to " + address(full.port()) +
                                           " timed out (no answer from the server)");
    EXPECT_GE(took, kNetConnectTimeout - 0.01);
    EXPECT_LT(took, kNetConnectTimeout + 0.5);
    for (int fd : waiting) close(fd);
}

std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out += static_cast<char>(b);
    return out;
}

// RFC 2217 over Telnet: 0xFF doubled both ways, the opening, and the server's side taken apart
// however its bytes are split.
TEST(TelnetCodec, EscapesOpensAndTakesTheServersAnswersApart) {
    const std::string frame = bytes({0x01, 0x06, 0x00, 0xFF, 0xFF, 0x00, 0x12, 0x34});
    EXPECT_EQ(TelnetCodec::escape(frame.data(), 8),
              bytes({0x01, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12, 0x34}));

    LineSettings line;
    line.baudRate = 19200;
    line.parity = 2;
    line.stopBits = 1;
    const std::string opening = TelnetCodec::opening(line);
    // WILL COM-PORT-OPTION, binary and no go-ahead both ways, then SET-BAUDRATE 19200,
    // SET-DATASIZE 8, SET-PARITY EVEN (3), SET-STOPSIZE 1.
    EXPECT_EQ(opening,
              bytes({255, 251, 44, 255, 251, 0,   255,  253,  0,   255, 251, 3, 255, 253, 3,  //
                     255, 250, 44, 1,   0,   0,   0x4B, 0x00, 255, 240,                       //
                     255, 250, 44, 2,   8,   255, 240,  255,  250, 44,  3,   3, 255, 240,     //
                     255, 250, 44, 4,   1,   255, 240}));

    // The server agrees, asks for an option it does not get, confirms the four settings (a
    // doubled 0xFF inside a value), and sends data with a doubled 0xFF: fed one byte at a time.
    const std::string server = bytes(
        {255,  253,  44,   255,  253, 24,  255,  251,  1,                                  //
         255,  250,  44,   101,  0,   0,   0x4B, 0x00, 255, 240,                           //
         255,  250,  44,   102,  8,   255, 240,  255,  250, 44,  103, 3,   255, 240,       //
         255,  250,  44,   104,  1,   255, 240,  255,  250, 44,  107, 255, 255, 255, 240,  // note
         0x01, 0x03, 0xFF, 0xFF, 0x02});
    TelnetCodec codec;
    std::string data, reply;
    for (char c : server) codec.feed(&c, 1, &data, &reply);
    EXPECT_TRUE(codec.confirmed());
    EXPECT_FALSE(codec.comPortRefused());
    EXPECT_EQ(codec.baudRate(), 19200);
    EXPECT_EQ(codec.dataBits(), 8);
    EXPECT_EQ(codec.parity(), 2);
    EXPECT_EQ(codec.stopBits(), 1);
    EXPECT_EQ(data, bytes({0x01, 0x03, 0xFF, 0x02}));
    // Terminal type and echo declined, once each.
    EXPECT_EQ(reply, bytes({255, 252, 24, 255, 254, 1}));

    // A server without COM-port control says so.
    TelnetCodec plain;
    const std::string refusal = bytes({255, 254, 44});
    plain.feed(refusal.data(), 3, &data, &reply);
    EXPECT_TRUE(plain.comPortRefused());
    EXPECT_FALSE(plain.confirmed());
}

}  // namespace
