// The exported entries. Each one enters the library's single module-wide
// state and returns a plain result; nothing thrown inside crosses out.
#include <cstdint>
#include <optional>

#include "exports/library.h"
#include "monitor_entry.h"
#include "tkstat.h"

namespace tkstat {
namespace {

Library& Lib() {
  static Library lib;
  return lib;
}

std::optional<EntryMonitor>& BoundMonitor() {
  static std::optional<EntryMonitor> monitor;
  return monitor;
}

// Runs one entry on the module's state; `failure` when anything throws.
template <typename F>
std::int32_t Guard(std::int32_t failure, F&& body) noexcept {
  try {
    return body(Lib());
  } catch (...) {
    return failure;
  }
}

}  // namespace

void AttachMonitor(MonitorIoControlFn fn) {
  auto& bound = BoundMonitor();
  if (fn != nullptr) {
    bound.emplace(fn);
    Lib().Attach(&*bound);
  } else {
    Lib().Attach(nullptr);
    bound.reset();
  }
}

void DetachMonitor() {
  Lib().ResetPorts();
}

}  // namespace tkstat

using tkstat::Guard;
using tkstat::Library;
using Port = std::int32_t;

// The entries under internal names; the table of entries gives
// them their exported names and ordinals.
extern "C" {

// Transport.
std::int32_t TKSTAT_CALL TkStat_PortInitialize(const TkWChar* portName) {
  return Guard(-1, [&](Library& l) {
    return l.PortInitialize(reinterpret_cast<const char16_t*>(portName));
  });
}
std::int32_t TKSTAT_CALL TkStat_SetCommand(Port port, const void* data, std::int32_t length) {
  return Guard(0, [&](Library& l) { return l.SetCommand(port, data, length); });
}
std::int32_t TKSTAT_CALL TkStat_RnGetCommand(Port port, const void* request,
                                             std::int32_t requestLength, void* reply,
                                             std::int32_t replyCapacity,
                                             std::int32_t* replyLength) {
  return Guard(0, [&](Library& l) {
    return l.RnGetCommand(port, request, requestLength, reply, replyCapacity, replyLength);
  });
}
std::int32_t TKSTAT_CALL TkStat_GetCommandEX(Port port, const void* request,
                                             std::int32_t requestLength, void* data,
                                             std::int32_t dataCapacity) {
  return Guard(-1, [&](Library& l) {
    return l.GetCommandEX(port, request, requestLength, data, dataCapacity);
  });
}

// Entries of one shape: the name, the arguments after the port, and the
// value returned when something throws.
#define TKSTAT_PORT_ENTRY(name, failure)                             \
  std::int32_t TKSTAT_CALL TkStat_##name(Port port) {                \
    return Guard(failure, [&](Library& l) { return l.name(port); }); \
  }
#define TKSTAT_TEXT_ENTRY(name)                                       \
  std::int32_t TKSTAT_CALL TkStat_##name(Port port, char* text) {     \
    return Guard(-1, [&](Library& l) { return l.name(port, text); }); \
  }
#define TKSTAT_VALUE_ENTRY(name, failure)                                   \
  std::int32_t TKSTAT_CALL TkStat_##name(Port port, std::int32_t value) {   \
    return Guard(failure, [&](Library& l) { return l.name(port, value); }); \
  }
#define TKSTAT_DATA_ENTRY(name, failure)                                                     \
  std::int32_t TKSTAT_CALL TkStat_##name(Port port, const void* data, std::int32_t length) { \
    return Guard(failure, [&](Library& l) { return l.name(port, data, length); });           \
  }

TKSTAT_PORT_ENTRY(GetStatus, TKSTAT_FAILURE)
TKSTAT_PORT_ENTRY(GetPQTY, -1)
TKSTAT_PORT_ENTRY(GetCounterL, -1)
TKSTAT_PORT_ENTRY(GetCounterA, -1)
TKSTAT_PORT_ENTRY(GetCounterB, -1)
TKSTAT_PORT_ENTRY(GetCounterMatte, -1)
TKSTAT_PORT_ENTRY(GetCounterM, -1)
TKSTAT_PORT_ENTRY(GetCounterP, -1)
TKSTAT_PORT_ENTRY(GetResolutionH, -1)
TKSTAT_PORT_ENTRY(GetResolutionV, -1)
TKSTAT_PORT_ENTRY(GetFreeBuffer, -1)
TKSTAT_PORT_ENTRY(GetMediaCounter, -1)
TKSTAT_PORT_ENTRY(GetMediaCounter_R, -1)
TKSTAT_PORT_ENTRY(GetMediaIdSetInfo, -1)
TKSTAT_PORT_ENTRY(GetMediaColorOffset, -1)

TKSTAT_TEXT_ENTRY(GetFirmwVersion)
TKSTAT_TEXT_ENTRY(GetSensorInfo)
TKSTAT_TEXT_ENTRY(GetMedia)
TKSTAT_TEXT_ENTRY(GetSerialNo)
TKSTAT_TEXT_ENTRY(GetMediaLotNo)
TKSTAT_TEXT_ENTRY(GetColorDataVersion)
TKSTAT_TEXT_ENTRY(GetColorDataChecksum)

TKSTAT_PORT_ENTRY(SetClearCounterA, 0)
TKSTAT_PORT_ENTRY(SetClearCounterB, 0)
TKSTAT_PORT_ENTRY(SetClearCounterM, 0)
TKSTAT_PORT_ENTRY(SetFirmwUpdateMode, 0)
TKSTAT_PORT_ENTRY(SetColorDataClear, 0)
TKSTAT_VALUE_ENTRY(SetCounterP, 0)
TKSTAT_VALUE_ENTRY(SetCutterMode, -1)
TKSTAT_VALUE_ENTRY(SetRetentionMode, -1)
TKSTAT_DATA_ENTRY(SetFirmwDataWrite, -1)
TKSTAT_DATA_ENTRY(SetColorDataWrite, -1)
TKSTAT_DATA_ENTRY(SetColorDataVersion, 1)

}  // extern "C"

#if !defined(_WIN32)
// Natively every exported name is an alias of its entry, so an Rn name and
// its plain twin enter the same code, as the Windows export table makes them.
// Each alias is checked against its prototype in tkstat.h.
#define TKSTAT_ENTRY(ordinal, name, target, shape, tool) \
  extern "C" TKSTAT_API decltype(TkStat_##target) name __attribute__((alias("TkStat_" #target)));
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
#endif
