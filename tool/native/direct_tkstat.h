// The library's entries called in process, over the library's core and a
// monitor of the caller's choosing (an emulated printer, a scripted
// monitor). Natively built only: the Windows program binds tkstat.dll.
#pragma once

#include "exports/library.h"
#include "state/tkstat_api.h"

namespace updtool {

class DirectTkStat final : public TkStatApi {
 public:
  explicit DirectTkStat(tkstat::Monitor& monitor) : lib_(&monitor) {}

  // Each entry enters the library function the table names for it.
#define TK_TOOL_X(name, core, shape)              \
  std::int32_t name(TK_PARAMS_##shape) override { \
    return lib_.core(TK_ARGS_##shape);            \
  }
#define TKSTAT_ENTRY TK_TOOL_ROW
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
#undef TK_TOOL_X

 private:
  tkstat::Library lib_;
};

}  // namespace updtool
