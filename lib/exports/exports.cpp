// The exported entries. Each one enters the library's single module-wide
// state and returns a plain result; nothing thrown inside crosses out.
#include <cstdint>
#include <type_traits>

#include "entries/entries.h"  // checks the rows
#include "exports/library.h"
#include "monitor_entry.h"
#include "tkstat.h"

namespace tkstat {
namespace {

// The module's state, made at the first call of an entry over the monitor
// the load bound, and gone with the module.
Library& Lib() {
  static const MonitorIoControlFn entry = BoundMonitorEntry();
  static EntryMonitor monitor(entry);
  static Library lib(entry != nullptr ? &monitor : nullptr);
  return lib;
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

}  // namespace tkstat

using tkstat::Guard;
using tkstat::Library;
using Port = std::int32_t;

// The parameters and the arguments of each shape of entry.
#define TKSTAT_PARAMS_kInit const TkWChar* portName
#define TKSTAT_ARGS_kInit reinterpret_cast<const char16_t*>(portName)
#define TKSTAT_PARAMS_kPort Port port
#define TKSTAT_ARGS_kPort port
#define TKSTAT_PARAMS_kText Port port, char *text
#define TKSTAT_ARGS_kText port, text
#define TKSTAT_PARAMS_kValue Port port, std::int32_t value
#define TKSTAT_ARGS_kValue port, value
#define TKSTAT_PARAMS_kData Port port, const void *data, std::int32_t length
#define TKSTAT_ARGS_kData port, data, length
#define TKSTAT_PARAMS_kBlocks TKSTAT_PARAMS_kData
#define TKSTAT_ARGS_kBlocks TKSTAT_ARGS_kData
#define TKSTAT_PARAMS_kCommand                                             \
  Port port, const void *request, std::int32_t requestLength, void *reply, \
      std::int32_t replyCapacity, std::int32_t *replyLength
#define TKSTAT_ARGS_kCommand port, request, requestLength, reply, replyCapacity, replyLength
#define TKSTAT_PARAMS_kCommandEx \
  Port port, const void *request, std::int32_t requestLength, void *data, std::int32_t dataCapacity
#define TKSTAT_ARGS_kCommandEx port, request, requestLength, data, dataCapacity

// The entries under internal names, one per library function, from the row
// that defines it; the table of entries gives them their exported names and
// ordinals, and the value each returns when something throws.
#define TKSTAT_DEFINE_0(core, shape, failure)
#define TKSTAT_DEFINE_1(core, shape, failure)                                       \
  std::int32_t TKSTAT_CALL TkStat_##core(TKSTAT_PARAMS_##shape) {                   \
    return Guard(failure, [&](Library& l) { return l.core(TKSTAT_ARGS_##shape); }); \
  }
extern "C" {
#define TKSTAT_ENTRY(ordinal, name, core, def, shape, failure, tool) \
  TKSTAT_DEFINE_##def(core, shape, failure)
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
}  // extern "C"

// Every exported name has the prototype tkstat.h gives it.
#define TKSTAT_ENTRY(ordinal, name, core, def, shape, failure, tool)       \
  static_assert(std::is_same_v<decltype(TkStat_##core), decltype(::name)>, \
                #name " differs from its prototype in tkstat.h");
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY

#if !defined(_WIN32)
// Natively every exported name is an alias of its entry, so an Rn name and
// its plain twin enter the same code, as the Windows export table makes them.
#define TKSTAT_ENTRY(ordinal, name, core, def, shape, failure, tool) \
  extern "C" TKSTAT_API decltype(TkStat_##core) name __attribute__((alias("TkStat_" #core)));
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
#endif
