// The library seam: the Rn entries of tkstat.dll that the tool binds (those
// marked so in the library's table of entries, include/tkstat_entries.inc),
// with the shapes of the exported entries (single-byte text buffers without
// a capacity argument, a wide port name). Results are those of the library:
// status codes, lengths or -1 for queries, the monitor's result or the
// entry's early-failure value for writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace updtool {

// Text queries copy the reply text and its terminator into `text`; the tool
// hands them buffers of kTextBufferSize bytes, which no reply can overrun
// (a payload holds at most 4,088 bytes).
inline constexpr std::size_t kTextBufferSize = 4089;

// The parameters and the arguments of each shape of entry.
#define TK_PARAMS_kInit const char16_t* portName
#define TK_ARGS_kInit portName
#define TK_PARAMS_kPort std::int32_t port
#define TK_ARGS_kPort port
#define TK_PARAMS_kText std::int32_t port, char *text
#define TK_ARGS_kText port, text
#define TK_PARAMS_kValue std::int32_t port, std::int32_t value
#define TK_ARGS_kValue port, value
#define TK_PARAMS_kData std::int32_t port, const void *data, std::int32_t length
#define TK_ARGS_kData port, data, length
#define TK_PARAMS_kBlocks TK_PARAMS_kData
#define TK_ARGS_kBlocks TK_ARGS_kData
#define TK_PARAMS_kCommandEx                                                      \
  std::int32_t port, const void *request, std::int32_t requestLength, void *data, \
      std::int32_t dataCapacity
#define TK_ARGS_kCommandEx port, request, requestLength, data, dataCapacity

// Included with TKSTAT_ENTRY defined as TK_TOOL_ROW, a row of the table
// expands to TK_TOOL_X(name, core, shape), which each form of the interface
// defines, when the tool binds the entry, and to nothing else.
#define TK_TOOL_ROW(ordinal, name, core, def, shape, failure, tool) \
  TK_TOOL_ENTRY_##tool(name, core, shape)
#define TK_TOOL_ENTRY_0(name, core, shape)
#define TK_TOOL_ENTRY_1(name, core, shape) TK_TOOL_X(name, core, shape)

// Thrown by a seam whose library, or one of its entries, cannot be bound:
// what to tell the user ("Cannot load the library tkstat.dll"). Whoever
// shows it ends the program; no entry has been called.
struct LibraryUnbound {
  std::u16string said;
};

class TkStatApi {
 public:
  virtual ~TkStatApi() = default;

#define TK_TOOL_X(name, core, shape) virtual std::int32_t name(TK_PARAMS_##shape) = 0;
#define TKSTAT_ENTRY TK_TOOL_ROW
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
#undef TK_TOOL_X
};

}  // namespace updtool
