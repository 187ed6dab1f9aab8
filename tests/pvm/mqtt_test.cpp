// "Publish to MQTT" of the PV monitor: the real panel's menu item, its polling ticks, and a real
// mosquitto broker on a free port of 127.0.0.1 with a subscriber.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QElapsedTimer>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bus/ZKL_BUS.h"
#include "bus/ZKL_BUS_panel.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/pvm/pvm_fixture.h"
#include "tests/support/test_broker.h"

namespace {

// Turns on publishing in the PV monitor and compares what a separate subscriber receives with the
// values set in the simulated module. A test starts the broker, writes mqtt.conf, calls the menu
// item and then drives the polling by ticks. Messages arrive on the subscriber's own network
// thread and are kept in order, so the tests can address them by index, with "online" first.
// Popups are caught in gPopup, where a refused start can be checked by its text.
std::string gPopup;
void record_popup(const std::string&, const std::string& text) {
    gPopup = text;
}

// Shared by the subscriber's network thread, which appends, and the test's thread, which reads.
// Every access to got must hold the mutex.
struct Messages {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> got;
    // Static because the C library takes a plain function pointer; self is the pointer that was
    // given to mosquitto_new.
    static void on_message(mosquitto*, void* self, const mosquitto_message* m) {
        auto* s = static_cast<Messages*>(self);
        std::lock_guard<std::mutex> lock(s->mutex);
        // Topic and payload are copied because the library frees the message after the callback.
        // The payload goes by its length, as it need not end in a zero byte.
        s->got.emplace_back(m->topic,
                            std::string(static_cast<const char*>(m->payload), m->payloadlen));
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return got.size();
    }
};

class PvmMqttTest : public PvmTest {
  protected:
    void SetUp() override {
        PvmTest::SetUp();
        UiSetPopupHandler(record_popup);
        // The string is global and would otherwise still hold the popup of an earlier test.
        gPopup.clear();
    }
    void TearDown() override {
        PVM_MQTT_Stop();
        // Null in a test that never called StartBroker.
        if (sub_) {
            mosquitto_disconnect(sub_);
            // Without force this waits for the network thread to end, which it does only because
            // the disconnect came first.
            mosquitto_loop_stop(sub_, false);
            mosquitto_destroy(sub_);
        }
        Test_Broker_Stop(broker_);
        UiSetPopupHandler(nullptr);
        PvmTest::TearDown();
    }
    void StartBroker() {
        broker_ = Test_Broker_Start(wd_.root(), "", &port_);
        ASSERT_GT(broker_, 0) << "mosquitto did not start (scripts/setup.sh installs it)";
        mosquitto_lib_init();
        sub_ = mosquitto_new("zkl-pvm-test-sub", true, &messages_);
        mosquitto_message_callback_set(sub_, Messages::on_message);
        ASSERT_EQ(mosquitto_connect(sub_, "127.0.0.1", port_, 30), MOSQ_ERR_SUCCESS);
        // The wildcard takes in every topic below zkl/, so status and channel messages land in one
        // list.
        mosquitto_subscribe(sub_, nullptr, "zkl/#", 1);
        mosquitto_loop_start(sub_);
        // The subscription is completed by the background thread; a message published before that
        // could be missed.
        usleep(200000);
    }
    // Waits up to 10 s until n messages have arrived in total since the start, not n further ones.
    bool WaitFor(size_t n) {
        QElapsedTimer t;
        t.start();
        while (messages_.size() < n && t.elapsed() < 10000) {
            PVM_MQTT_Tick();
            usleep(10000);
        }
        return messages_.size() >= n;
    }
    pid_t broker_ = -1;
    int port_ = 0;
    mosquitto* sub_ = nullptr;
    Messages messages_;
};

TEST_F(PvmMqttTest, OffByDefaultAndRefusedWithoutABroker) {
    EXPECT_EQ(checked(PVM_MENU_MQTT), 0);
    CallMenuCallback(gvMenu_PVM, PVM_MENU_MQTT);
    EXPECT_EQ(checked(PVM_MENU_MQTT), 0);
    EXPECT_NE(gPopup.find("no broker is set"), std::string::npos) << gPopup;
    EXPECT_NE(gPopup.find("mqtt.conf"), std::string::npos) << gPopup;
}

// Each cycle of the four channels reaches the subscriber on the logger's topics with what the
// panel shows; turning it off says "offline".
TEST_F(PvmMqttTest, PublishesEachCycleOnTheLoggersTopics) {
    StartBroker();
    // The port is known only once the broker runs, and the file has to be there before the menu
    // item is called.
    wd_.write("mqtt.conf", "mqtt = 127.0.0.1:" + std::to_string(port_) + "\n");
    // The arguments are channel, decimals, raw value and raw auxiliary value. 253 with 1 decimal
    // is 25.3, -1234 with 2 is -12.34, and the auxiliary 120 is 12.0. 0x7FFF stands for an open
    // input, published with a null pv and the text OPEN.
    setChannel(1, 1, 253, 120);
    setChannel(2, 2, -1234, 0);
    setChannel(3, 0, 0x7FFF, 0);
    setChannel(4, 1, 1000, 5);
    CallMenuCallback(gvMenu_PVM, PVM_MENU_MQTT);
    ASSERT_EQ(checked(PVM_MENU_MQTT), 1) << gPopup;
    ASSERT_TRUE(WaitFor(1));  // "online"
    CallMenuCallback(gvMenu_PVM, PVM_MENU_READ_START);
    for (int i = 0; i < 8; ++i) tick();
    // Eight ticks are two cycles of four channels; with "online" that makes nine messages.
    ASSERT_TRUE(WaitFor(9));
    std::vector<std::pair<std::string, std::string>> got;
    {
        // Copies the list under the lock so that the checks below can run without holding up the
        // network thread.
        std::lock_guard<std::mutex> lock(messages_.mutex);
        got = messages_.got;
    }
    const std::string base = "zkl/19-01-10-123/";
    EXPECT_EQ(got[0].first, base + "status");
    EXPECT_EQ(got[0].second, "online");
    ASSERT_EQ(got[1].first, base + "ch1");
    EXPECT_NE(
        got[1].second.find(
            "\"pv\":25.3,\"text\":\"25.3\",\"status\":\"OK\",\"dp\":1,\"aux\":12.0,\"seq\":1"),
        std::string::npos)
        << got[1].second;
    const std::string year = "\"time\":\"" + std::to_string(QDate::currentDate().year()) + "-";
    EXPECT_NE(got[1].second.find(year), std::string::npos) << got[1].second;
    EXPECT_NE(got[2].second.find("\"pv\":-12.34,\"text\":\"-12.34\""), std::string::npos)
        << got[2].second;
    EXPECT_NE(got[3].second.find("\"pv\":null,\"text\":\"OPEN\""), std::string::npos)
        << got[3].second;
    EXPECT_EQ(got[4].first, base + "ch4");
    EXPECT_EQ(got[5].first, base + "ch1");
    // Index 5 opens the second cycle, so channel 1 has moved on from seq 1 to seq 2.
    EXPECT_NE(got[5].second.find("\"seq\":2"), std::string::npos);
    CallMenuCallback(gvMenu_PVM, PVM_MENU_MQTT);
    EXPECT_EQ(checked(PVM_MENU_MQTT), 0);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        // The lock is released at the end of each pass; held across the loop, it would keep the
        // network thread from adding the awaited message.
        std::lock_guard<std::mutex> lock(messages_.mutex);
        if (messages_.got.back() == std::make_pair(base + "status", std::string("offline"))) break;
    }
    std::lock_guard<std::mutex> lock(messages_.mutex);
    EXPECT_EQ(messages_.got.back().second, "offline");
}

// The bus view's turns go out too, on each module's own topics.
TEST_F(PvmMqttTest, BusViewTurnsArePublishedPerModule) {
    StartBroker();
    wd_.write("mqtt.conf", "mqtt = 127.0.0.1:" + std::to_string(port_) + "\n");
    setChannel(1, 1, 301, 0);
    CallMenuCallback(gvMenu_PVM, PVM_MENU_MQTT);
    ASSERT_EQ(checked(PVM_MENU_MQTT), 1) << gPopup;
    ASSERT_TRUE(WaitFor(1));
    Bus_Module m;
    m.address = module_->address();
    ASSERT_GE(Bus_View_Open({m}), 0);
    for (int i = 0; i < 2; ++i)
        CallCtrlCallback(gvZKL_BUS, BUS_TIMER, EVENT_TIMER_TICK, 0, 0, nullptr);
    // One tick of the bus view covers all four channels of the module. Two ticks give eight
    // messages after "online", so channel 1 is at index 1 and again at index 5.
    ASSERT_TRUE(WaitFor(9));
    std::lock_guard<std::mutex> lock(messages_.mutex);
    const std::string base = "zkl/" + std::to_string(m.address) + "/";  // no serial number known
    EXPECT_EQ(messages_.got[1].first, base + "ch1");
    EXPECT_NE(messages_.got[1].second.find("\"text\":\"30.1\",\"status\":\"OK\""),
              std::string::npos)
        << messages_.got[1].second;
    EXPECT_EQ(messages_.got[5].first, base + "ch1");
    EXPECT_NE(messages_.got[5].second.find("\"seq\":2"), std::string::npos);
    Bus_View_Stop();
}

}  // namespace
