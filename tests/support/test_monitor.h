// The test monitor module's own entries, beside MonitorIoControl: the tests
// that load it queue its replies and read back the calls it saw, binding
// each by name with its type here (decltype(&TestMonitor_Reset)).
#pragma once

#include <cstdint>

extern "C" {

// Forgets every call seen and every reply queued.
void TestMonitor_Reset();

// Queues the next reply: the monitor's result and the bytes it writes.
void TestMonitor_PushReply(std::int32_t result, const char* bytes, std::int32_t length);

std::int32_t TestMonitor_CallCount();

// Copies call `index`: its port name (zero-terminated, up to 64 units), its
// control code and up to `capacity` bytes sent; returns the bytes sent, or
// -1 for no such call.
std::int32_t TestMonitor_GetCall(std::int32_t index, char16_t* port, std::uint32_t* code,
                                 char* sent, std::int32_t capacity);

}  // extern "C"
