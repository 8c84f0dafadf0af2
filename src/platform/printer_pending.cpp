// PENDING: placeholder bodies while the printer port is built (delete this file then).
#include "platform/printer_port.h"

bool PrinterPort::Open(const char*) { return false; }
bool PrinterPort::Write(const void*, size_t) { return false; }
void PrinterPort::Close() {}
std::string PrinterPort::PathFor(const char*) { return "/dev/lp0"; }
