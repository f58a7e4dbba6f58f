#pragma once

#include <QString>
#include <QStringList>

namespace mv {

// The serial ports a user chooses by number, COM1 to COM4, and the devices they stand for.
//
// COMn is the n-th serial device the machine has, in this order: the built-in ports
// (/dev/ttyS0, /dev/ttyS1, ...), then USB serial adaptors (/dev/ttyUSB0, ...), then USB modems
// (/dev/ttyACM0, ...), then any other serial device by name. Only devices that are present
// count, so on a machine with one built-in port and a USB modem, COM1 is /dev/ttyS0 and COM2
// the modem.
//
// Tests point COMn at a fake modem on a pseudo-terminal with the environment variable
// MV_TEST_COMn, which names the device outright: MV_TEST_COM2=/dev/pts/7.
namespace SerialPorts {

constexpr int kFirst = 1;
constexpr int kLast = 4;

// The device path of COMn, or an empty text when the machine has no such port.
QString devicePath(int port);
// The machine's serial devices in the order above.
QStringList machineDevices();
// Puts device paths in the order above.
QStringList ordered(QStringList devices);

} // namespace SerialPorts

} // namespace mv
