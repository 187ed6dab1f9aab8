// What one transaction on the line means, in words, for a traffic view: the slave, the function,
// the registers by their names in the register map with their values scaled, and the result in
// the words the reason line uses.
#pragma once

#include <string>

#include "modbus/Modbus.h"

// The name of a register in the map: "PV CH1", "SV CH2", "TR", "VERSION", ... or "reg 4711".
std::string Traffic_Register_Name(int address);
// "slave 3 read 1 from 156 (PV CH1) = 251"; a write "slave 3 write 153 (TR_OFFSET) = -1.5".
std::string Traffic_Meaning(const Mobus_Exchange& e);
// "OK", "time-out", "wrong CRC", "exception 2", "wrong echo", or the link's reason.
std::string Traffic_Result(const Mobus_Exchange& e);
// Bytes as hex: "03 03 00 9C 00 01 45 E6".
std::string Traffic_Hex(const unsigned char* bytes, int count);
// One line of the view: time (seconds of the clock, 3 decimals), TX hex, RX hex, meaning, result.
std::string Traffic_Line(const Mobus_Exchange& e);
