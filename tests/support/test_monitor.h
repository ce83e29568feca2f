// The test monitor module's own entries, beside MonitorIoControl: the tests
// that load it queue its replies and read back the calls it saw, binding
// each by name with its type here (decltype(&TestMonitor_Reset)).
#pragma once

#include <cstdint>

extern "C" {

// Forgets every call seen, every reply queued and every answer.
void TestMonitor_Reset();

// From the first answer on, the monitor records nothing and uses no queued
// reply: each read on `port` whose request has this group and name (without
// their padding spaces) gets `payload` (zero-terminated) behind its
// eight-digit length, any other read fails and every send succeeds. Safe
// for calls from any number of threads; give all answers before they start.
void TestMonitor_Answer(const char16_t* port, const char* group, const char* name,
                        const char* payload);

// Queues the next reply: the monitor's result and the bytes it writes.
void TestMonitor_PushReply(std::int32_t result, const char* bytes, std::int32_t length);

std::int32_t TestMonitor_CallCount();

// Copies call `index`: its port name (zero-terminated, up to 64 units), its
// control code and up to `capacity` bytes sent; returns the bytes sent, or
// -1 for no such call.
std::int32_t TestMonitor_GetCall(std::int32_t index, char16_t* port, std::uint32_t* code,
                                 char* sent, std::int32_t capacity);

}  // extern "C"
