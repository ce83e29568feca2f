// The update history where the platform keeps it: appended to by every
// update, read by tkstat's history verb.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "state/update_record.h"

namespace updtool {

enum class HistoryRead : std::uint8_t {
  kRead,        // every byte was handed on
  kNoHistory,   // there is none yet
  kUnreadable,  // it cannot be opened or read (`why` says why, in words)
};

// The update history where the platform keeps it.
class HistoryStore : public UpdateHistory {
 public:
  // Hands the file's bytes to `piece`, in order, a piece at a time (the
  // file is never held whole). A read that fails midway has handed on
  // what came before it.
  virtual HistoryRead Read(const std::function<void(std::string_view)>& piece,
                           std::string* why) = 0;
  // Where it lies, for messages.
  virtual std::string Location() = 0;
};

}  // namespace updtool
