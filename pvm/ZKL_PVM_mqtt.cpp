// "Publish to MQTT" of the PV monitor's File menu (off at every start): each cycle of the four
// channels, and each module's turn in the bus view, goes to the broker as the logger publishes it,
// on the same topics, through the same queue, so nothing is lost while the broker is away. The
// broker comes from "mqtt.conf" among the user's settings, else from the logger's
// /etc/zkl-config/logger.conf.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "logger/log_options.h"
#include "logger/log_publisher.h"
#include "logger/log_reading.h"
#include "modbus/Modbus.h"
#include "model/registers.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"

namespace {

constexpr const char* kTitle = "Publish to MQTT";
constexpr const char* kSystemSettings = "/etc/zkl-config/logger.conf";
constexpr double kFinishSeconds = 0.7;

std::unique_ptr<MqttPublisher> gvPVM_Mqtt;  // set while publishing
ModuleReading gvPVM_Mqtt_Reading;           // the cycle under way
std::string gvPVM_Mqtt_Prefix;
std::map<std::string, long> gvPVM_Mqtt_Seq;  // readings published per module key this time

const char* const kMenuText[3] = {"Publish to MQTT", "發布到MQTT", "发布到MQTT"};

void set_checked(int on) {
    SetMenuBarAttribute(gvMenu_PVM, PVM_MENU_MQTT, ATTR_CHECKED, on);
}

// The settings: the user's own file first, else the logger's. -1 with *why when neither
// names a broker or one cannot be read.
int load_settings(LogOptions* o, std::string* why) {
    const std::string own = Work_File_Path("mqtt.conf");
    for (const std::string& path : {own, std::string(kSystemSettings)}) {
        LogOptions candidate;
        if (Log_Read_Config(path, false, &candidate, why) < 0) return -1;
        if (!candidate.mqtt_host.empty()) {
            *o = candidate;
            return Log_Load_Password(o, why);
        }
    }
    *why =
        "no broker is set. Put a line \"mqtt = HOST[:PORT]\" (and user, password-file, tls-ca "
        "as needed) in " +
        own + " or " + kSystemSettings + ".";
    return -1;
}

void stop_publishing(void) {
    if (!gvPVM_Mqtt) return;
    gvPVM_Mqtt->finish(kFinishSeconds, {});
    gvPVM_Mqtt.reset();
    PVM_Set_Note(PVM_NOTE_MQTT, "");
}

int start_publishing(std::string* why) {
    LogOptions o;
    if (load_settings(&o, why) < 0) return -1;
    // The module's serial number names its topics, as in the logger.
    Bus_Module m;
    m.address = gvID;
    int w[2] = {0, 0};
    if (Mobus_Read(REG_SN_SHOWN(1), 2, 0.1f, w) >= 0) m.serial = Serial_Number_Text(w[0], w[1]);
    const std::string key = Log_Module_Key(m);
    if (o.client_id.empty()) o.client_id = "zkl-config-" + key;
    const std::string queue = Work_Dirs().logs.empty()
                                  ? std::string("zkl-config-mqtt-queue.txt")
                                  : Work_Dirs().logs + "/zkl-config-mqtt-queue.txt";
    auto pub = std::make_unique<MqttPublisher>();
    if (pub->start(o, key, queue, 2.0, why) < 0) return -1;
    gvPVM_Mqtt = std::move(pub);
    gvPVM_Mqtt_Prefix = o.prefix;
    gvPVM_Mqtt_Reading = ModuleReading();
    gvPVM_Mqtt_Reading.address = m.address;
    gvPVM_Mqtt_Reading.key = key;
    return 0;
}

}  // namespace

void Menu_MQTT_F(int, int, void*, int) {
    int checked = 0;
    GetMenuBarAttribute(gvMenu_PVM, PVM_MENU_MQTT, ATTR_CHECKED, &checked);
    if (checked) {
        stop_publishing();
        set_checked(0);
        return;
    }
    std::string why;
    if (start_publishing(&why) < 0) {
        set_checked(0);
        MessagePopup(kTitle, ("Not publishing: " + why).c_str());
        return;
    }
    set_checked(1);
}

void PVM_MQTT_Channel(int n, bool read, int pv, int dp, bool aux_read, int aux) {
    if (!gvPVM_Mqtt || n < 1 || n > 4) return;
    ChannelReading& c = gvPVM_Mqtt_Reading.ch[n - 1];
    c.read = read;
    c.raw = pv;
    c.dp = dp;
    c.aux_read = aux_read;
    c.aux = aux;
}

void PVM_MQTT_Cycle(int ok) {
    if (!gvPVM_Mqtt) return;
    ModuleReading& r = gvPVM_Mqtt_Reading;
    r.ok = ok != 0;
    r.wall = Log_Wall_Now();
    r.seq = ++gvPVM_Mqtt_Seq[r.key];
    const std::string base = gvPVM_Mqtt_Prefix + "/" + r.key;
    for (int ch = 1; ch <= 4; ++ch)
        gvPVM_Mqtt->enqueue(base + "/ch" + std::to_string(ch), Log_Payload(r, ch), false);
    for (ChannelReading& c : r.ch) c = ChannelReading();
    PVM_MQTT_Tick();
}

void PVM_MQTT_Module(const Bus_Module& m) {
    if (!gvPVM_Mqtt) return;
    ModuleReading r;
    Log_Take_Reading(m, &r);
    r.key = Log_Module_Key(m);
    r.wall = Log_Wall_Now();
    r.seq = ++gvPVM_Mqtt_Seq[r.key];
    const std::string base = gvPVM_Mqtt_Prefix + "/" + r.key;
    for (int ch = 1; ch <= 4; ++ch)
        gvPVM_Mqtt->enqueue(base + "/ch" + std::to_string(ch), Log_Payload(r, ch), false);
    PVM_MQTT_Tick();
}

void PVM_MQTT_Tick(void) {
    if (!gvPVM_Mqtt) return;
    std::vector<std::string> notes;
    gvPVM_Mqtt->pump(&notes);
    std::string why;
    if (gvPVM_Mqtt->refused(&why)) {
        stop_publishing();
        set_checked(0);
        PVM_Set_Note(PVM_NOTE_MQTT, "MQTT: " + why);
        return;
    }
    for (const std::string& n : notes)
        PVM_Set_Note(PVM_NOTE_MQTT, n.rfind("connected", 0) == 0 ? "" : "MQTT: " + n);
}

void PVM_MQTT_Language(int code) {
    if (code >= 0 && code <= 2)
        SetMenuBarAttribute(gvMenu_PVM, PVM_MENU_MQTT, ATTR_ITEM_NAME, kMenuText[code]);
}

void PVM_MQTT_Stop(void) {
    stop_publishing();
}

void PVM_MQTT_Reset_State(void) {
    stop_publishing();
    gvPVM_Mqtt_Reading = ModuleReading();
    gvPVM_Mqtt_Prefix.clear();
    gvPVM_Mqtt_Seq.clear();
}
