// The Modbus RTU link: CRC-16/MODBUS and the one blocking transaction every request of the tool
// goes through. Only the serial operations of platform/rs232.h reach the port.
#include "modbus/Modbus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/work_dirs.h"

extern std::string gvMobus_Error;  // Modbus_io.cpp
extern int gvMobus_Exception;      // Modbus_io.cpp

namespace {

// Record of the latest transaction; the space before ".txt" is part of the name.
constexpr const char* kRecordFile = "Mobus_Error .txt";
// The comma in these two messages is the Big5 full-width comma, the two bytes A1 41.
constexpr const char* kEchoMismatch = "Verify W CRC error\xA1\x41not match\n";
constexpr const char* kSuccess = "No error\xA1\x41Modbus RW OK!\n";
constexpr int kRequestLength = 8;
// The longest frame the CRC routines handle, and so the longest answer a read may ask for:
// 125 registers give 2 * 125 + 5 = 255 bytes.
constexpr int kMaxFrame = 255;
constexpr int kMaxReadCount = (kMaxFrame - 5) / 2;
// After an answer that failed, the line must be silent this long before the next request goes
// out: the rest of a late answer is dropped then, not taken for the next request's answer. At
// most kSettleMaxSeconds are spent waiting for it (a line that never falls silent).
constexpr double kQuietSeconds = 0.3;
constexpr double kSettleMaxSeconds = 1.0;
double gQuietSeconds = kQuietSeconds;

// The record is built in memory and written to the file once the transaction ends; the file
// itself is opened during the pause, where it costs the caller nothing.
struct Record {
    std::string text;
    double at = 0;
    const unsigned char* tx = nullptr;  // the request, once built
    const unsigned char* rx = nullptr;  // the answer's bytes, once read
    int rx_length = 0;
    int fd = -1;         // the record file, once opened
    off_t oldSize = -1;  // its length when opened; -1 unknown
    bool sent = false;   // the request went out, so a failure may leave an answer on its way
    Record() = default;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() {
        if (fd >= 0) ::close(fd);
    }
    void append(const char* s) { text.append(s); }
};

void record(Record* r, const char* text) {
    r->append(text);
}

void record_status(Record* r, const char* format, int value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    r->append(line);
}

// One "<prefix>HH\t" cell per byte, HH as "%02X" writes it, without a printf per byte: the dumps of
// a good exchange are made after the answer came, while the caller waits.
void dump_cells(Record* r, const char* title, const char* prefix, const unsigned char* bytes,
                int count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string& t = r->text;
    t.append(title);
    for (int i = 0; i < count; i++) {
        t.append(prefix);
        t.push_back(kDigits[bytes[i] >> 4]);
        t.push_back(kDigits[bytes[i] & 0x0F]);
        t.push_back('\t');
    }
    t.push_back('\n');
}

void dump_plain(Record* r, const char* title, const unsigned char* bytes, int count) {
    dump_cells(r, title, "0x", bytes, count);
}

void dump_hex(Record* r, const char* title, const unsigned char* bytes, int count) {
    dump_cells(r, title, "", bytes, count);
}

// Opens the record file for writing, creating it, and notes its length; fd -1 when it cannot
// be written.
void open_record_file(Record* r) {
    r->fd = ::open(Work_File_Path(kRecordFile).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    struct stat st {};
    r->oldSize = r->fd >= 0 && ::fstat(r->fd, &st) == 0 ? st.st_size : -1;
}

// Replaces the file's content with the record; binary, so "\n" and the Big5 bytes stay as they
// are. The file is overwritten in place and then cut to the record's length where it was
// longer: truncating it to zero first makes ext4 flush it to disk on close (its guard for files
// replaced by truncation), which costs about 2 ms on every transaction, and even a truncation
// that changes nothing costs a journal update. Without a writable file the transaction runs
// the same way and leaves no record.
void write_record(Record* r) {
    if (r->fd < 0) open_record_file(r);
    const int fd = r->fd;
    r->fd = -1;
    if (fd < 0) return;
    size_t done = 0;
    while (done < r->text.size()) {
        const ssize_t n = ::write(fd, r->text.data() + done, r->text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // After a failed write the file holds what was written, never an older record's tail.
    if (r->oldSize < 0 || r->oldSize > static_cast<off_t>(done))
        (void)::ftruncate(fd, static_cast<off_t>(done));
    ::close(fd);
}

void (*gTrafficTap)(const Mobus_Exchange&) = nullptr;

int close_record(Record* r, int result) {
    write_record(r);
    if (gTrafficTap) {
        Mobus_Exchange e;
        e.at = r->at;
        e.tx = r->tx;
        e.tx_length = r->sent ? kRequestLength : 0;
        e.rx = r->rx;
        e.rx_length = r->rx_length;
        e.result = result;
        e.why = &gvMobus_Error;
        gTrafficTap(e);
    }
    return result;
}

// The same failure in words, for the status panels; kept until the next transaction.
int fail(Record* r, int result, std::string why) {
    gvMobus_Error = std::move(why);
    if (r->sent) ComMarkUnsettled(gvCOM);
    return close_record(r, result);
}

std::string wording(const char* pattern, int a, int b = 0, int c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// The port's own reason (not open, device gone, ...), or the bare status when it gave none.
std::string port_reason(int status) {
    std::string why = ComLastErrorText(gvCOM);
    if (why.empty()) why = wording("COM%d: serial error %d", gvCOM, status);
    return why;
}

const char* exception_name(int code) {
    switch (code) {
        case 1:
            return " (illegal function)";
        case 2:
            return " (illegal register address)";
        case 3:
            return " (illegal data value)";
        case 4:
            return " (device failure)";
        default:
            return "";
    }
}

}  // namespace

void Mobus_Set_Traffic_Tap(void (*tap)(const Mobus_Exchange& exchange)) {
    gTrafficTap = tap;
}

void Mobus_Set_Quiet_Seconds(double seconds) {
    gQuietSeconds = seconds >= 0 && seconds <= kSettleMaxSeconds ? seconds : kQuietSeconds;
}

double Mobus_Quiet_Seconds(void) {
    return gQuietSeconds;
}

int Cal_CRC_8(int crc, unsigned char byte) {
    crc = (crc ^ byte) & 0xFFFF;
    for (int bit = 0; bit < 8; bit++) {
        // 0xA001 is the polynomial 0x8005 bit-reversed: the CRC is computed LSB first.
        if (crc & 1)
            crc = (crc >> 1) ^ 0xA001;
        else
            crc >>= 1;
    }
    return crc;
}

int Cal_CRC_16(const unsigned char* data, int length) {
    int crc = 0xFFFF;
    for (int i = 0; i < length; i++) crc = Cal_CRC_8(crc, data[i]);
    return crc;
}

// Exchanges the two bytes of a 16-bit value. Storing the exchanged CRC high byte first puts the
// CRC's low order byte first on the wire, as Modbus RTU requires.
int change_to_TX_ver(int value) {
    return ((value & 0xFF) << 8) | ((value >> 8) & 0xFF);
}

int Verify_CRC_16(const unsigned char* frame, int length) {
    if (length < 2) return -1;  // no room for a CRC
    // The CRC travels low byte first: frame[length - 2] is its low byte.
    const int crc = Cal_CRC_16(frame, length - 2);
    if ((crc & 0xFF) != frame[length - 2]) return -1;
    if (((crc >> 8) & 0xFF) != frame[length - 1]) return -2;
    return 1;
}

// Choices where the protocol leaves room:
// - An unsupported function code sends nothing, leaves the one line "Function code %d not
//   supported" as the record and returns -1.
// - A read of a count outside 1..125 is refused the same way ("Register count %d out of range"):
//   its answer would not fit a frame of 255 bytes.
// - The receive buffer is zeroed before the read, so after a short read the Rx dumps show 0x00
//   at the positions nothing arrived for.
// - A null result pointer on a read stores nothing (the checks and the record are unchanged).
// - A read answer must come from the slave asked, to the function asked, with 2 bytes per
//   register asked: on a line with several modules, or after a late answer, a frame of the
//   right length and CRC can still be another request's. Such an answer returns -5 with the
//   plain dumps and "Verify answer error slave=%d fc=%d bytes=%d". A write's echo check already
//   covers its slave and function; only the reason names which differs.
int Mobus_RW_datas(int slave_id, int function_code, int start_register, int count_or_value,
                   float wait_seconds, int* result) {
    // Request: slave, function, start register and count or value high byte first, then the CRC
    // of bytes 0..5 with its low order byte first.
    unsigned char tx[kRequestLength];
    tx[0] = slave_id & 0xFF;
    tx[1] = function_code & 0xFF;
    tx[2] = (start_register >> 8) & 0xFF;
    tx[3] = start_register & 0xFF;
    tx[4] = (count_or_value >> 8) & 0xFF;  // a negative value goes out in two's complement
    tx[5] = count_or_value & 0xFF;
    const int crc_tx = change_to_TX_ver(Cal_CRC_16(tx, 6));
    tx[6] = (crc_tx >> 8) & 0xFF;
    tx[7] = crc_tx & 0xFF;

    // Expected answer length, fixed before anything is sent. An exception answer is 5 bytes and
    // so shows only as a short read after the time-out.
    int rx_length = 0;
    bool is_read = false;
    bool count_ok = true;
    switch (function_code) {
        case 3:  // read holding registers: slave, fc, byte count, 2 bytes per register, CRC
        case 4:  // read input registers: same layout
            is_read = true;
            count_ok = count_or_value >= 1 && count_or_value <= kMaxReadCount;
            rx_length = count_ok ? 2 * count_or_value + 5 : 0;
            break;
        case 5:  // write single coil: the answer echoes the request
        case 6:  // write single register: the answer echoes the request
            rx_length = kRequestLength;
            break;
        default:
            break;
    }

    // The file holds the latest transaction only.
    Record rec;
    rec.tx = tx;
    if (gTrafficTap) rec.at = ClockNow();
    gvMobus_Exception = 0;

    if (rx_length == 0) {
        if (is_read)
            record_status(&rec, "Register count %d out of range\n", count_or_value);
        else
            record_status(&rec, "Function code %d not supported\n", function_code);
        return fail(&rec, -1,
                    is_read ? wording("register count %d out of range", count_or_value)
                            : wording("function code %d not supported", function_code));
    }

    // A late or partial answer of an earlier transaction is discarded here: after a failure the
    // line is first let fall silent, then both queues are flushed. A port error here shows again
    // in the flush, which reports it.
    (void)ComSettle(gvCOM, gQuietSeconds, kSettleMaxSeconds);
    int status = FlushOutQ(gvCOM);
    if (status < 0) {
        record_status(&rec, "FlushOutQ error r=%d\n", status);
        return fail(&rec, status, port_reason(status));
    }
    status = FlushInQ(gvCOM);
    if (status < 0) {
        record_status(&rec, "FlushInQ error r=%d\n", status);
        return fail(&rec, status, port_reason(status));
    }

    rec.sent = true;
    const int written = ComWrt(gvCOM, reinterpret_cast<const char*>(tx), kRequestLength);
    if (written != kRequestLength) {
        dump_plain(&rec, "Modbus Tx:", tx, kRequestLength);
        record_status(&rec, "ComWrt error CWstat=%d\n", written);
        return fail(&rec, written < 0 ? written : -1,
                    written < 0 ? port_reason(written)
                                : wording("COM%d: only %d of %d request bytes sent", gvCOM, written,
                                          kRequestLength));
    }

    // A blocking pause from the moment the request was handed to the port: the module needs it
    // to answer; no events are processed meanwhile. The record file is opened inside it.
    const double sent_at = ClockNow();
    open_record_file(&rec);
    if (wait_seconds > 0) ClockSleepUntil(sent_at + wait_seconds);

    unsigned char rx[kMaxFrame];
    std::memset(rx, 0, sizeof rx);
    const int n = ComRd(gvCOM, reinterpret_cast<char*>(rx), rx_length);
    rec.rx = rx;
    rec.rx_length = n > 0 ? n : 0;
    if (n != rx_length) {
        dump_plain(&rec, "Modbus Tx:", tx, kRequestLength);
        dump_plain(&rec, "Modbus Rx:", rx, rx_length);
        std::string why;
        if (n < 0)
            why = port_reason(n);
        else if (n == 0)
            why = wording("no answer from slave %d on COM%d within the 1.0 s time-out",
                          slave_id & 0xFF, gvCOM);
        else if (n == 5 && rx[1] >= 0x80)
            why = wording("exception %d from the module", rx[2]) + exception_name(rx[2]);
        else
            why = wording("incomplete answer: %d of %d bytes", n, rx_length);
        if (n == 5) {
            // Exception answer: slave, fc + 0x80, exception code, CRC. Only a whole one from the
            // slave asked counts as a refusal; the record names any.
            if (rx[0] == tx[0] && rx[1] == (tx[1] | 0x80) && Verify_CRC_16(rx, 5) > 0)
                gvMobus_Exception = rx[2];
            if (rx[1] >= 0x80) {
                record_status(&rec, "Error Number: %02x\n", rx[1]);
                switch (rx[2]) {
                    case 1:
                        record(&rec, "Command error : error FU\n");
                        break;
                    case 2:
                        record(&rec, "Command error : error Addr\n");
                        break;
                    case 3:
                        record(&rec, "Command error : error Data\n");
                        break;
                    default:
                        break;
                }
            }
            record_status(&rec, "ComRd error CRstat=%d\n", n);
        } else if (n == 0) {
            record(&rec, "Read 0 Time-Out\n");
        } else {
            record_status(&rec, "ComRd error CRstat=%d\n", n);
        }
        return fail(&rec, -1, why);
    }

    const int vc = Verify_CRC_16(rx, rx_length);
    if (vc < 0) {
        dump_plain(&rec, "Modbus Tx:", tx, kRequestLength);
        dump_plain(&rec, "Modbus Rx:", rx, rx_length);
        record_status(&rec, "Verify CRC error vc=%d\n", vc);
        return fail(&rec, -2, wording("wrong CRC in the answer from slave %d", slave_id & 0xFF));
    }

    // An answer from another slave, or to another function, is not this request's answer.
    const int slave = slave_id & 0xFF;
    std::string stranger;
    if (rx[0] != tx[0])
        stranger = wording("answer from slave %d, not slave %d", rx[0], slave);
    else if (rx[1] != tx[1])
        stranger = wording("answer to function %d, not function %d", rx[1], tx[1]);

    if (is_read) {
        // Values are unsigned 16-bit, high byte first, exactly as many as were asked for.
        const int byte_count = rx[2];
        if (stranger.empty() && byte_count < 2) {
            dump_plain(&rec, "Modbus Rx:", rx, rx_length);
            record_status(&rec, "Number of bytes=%d\n", byte_count);
            return fail(&rec, -3, wording("answer with a byte count of %d", byte_count));
        }
        if (stranger.empty() && byte_count != 2 * count_or_value)
            stranger =
                wording("answer with a byte count of %d, not %d", byte_count, 2 * count_or_value);
        if (!stranger.empty()) {
            dump_plain(&rec, "Modbus Tx:", tx, kRequestLength);
            dump_plain(&rec, "Modbus Rx:", rx, rx_length);
            char line[96];
            std::snprintf(line, sizeof line, "Verify answer error slave=%d fc=%d bytes=%d\n", rx[0],
                          rx[1], byte_count);
            record(&rec, line);
            return fail(&rec, -5, stranger);
        }
        if (result)
            for (int i = 0; i < count_or_value; i++)
                result[i] = (rx[3 + 2 * i] << 8) | rx[4 + 2 * i];
    } else {
        // A true echo carries the request's CRC bytes; any changed byte changes them.
        if (rx[rx_length - 2] != tx[6] || rx[rx_length - 1] != tx[7]) {
            dump_hex(&rec, "Modbus Tx: (HEX)\n", tx, kRequestLength);
            dump_hex(&rec, "Modbus Rx: (HEX)\n", rx, rx_length);
            record(&rec, kEchoMismatch);
            return fail(&rec, -4,
                        stranger.empty() ? "wrong echo: the answer is not the request written back"
                                         : stranger);
        }
    }

    dump_hex(&rec, "Modbus Tx: (HEX)\n", tx, kRequestLength);
    dump_hex(&rec, "Modbus Rx: (HEX)\n", rx, rx_length);
    record(&rec, kSuccess);
    gvMobus_Error.clear();
    return close_record(&rec, 1);
}
