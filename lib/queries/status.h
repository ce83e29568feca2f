// The status query and the table of status codes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tkstat.h"
#include "transport/transport.h"

namespace tkstat {

inline constexpr std::int32_t kStatusFailure = TKSTAT_FAILURE;

// Maps a status payload ("FU<n>" in update mode, else a plain number) to its
// status code, or kStatusFailure when no number is read or none is listed.
std::int32_t MapStatusReply(std::span<const std::uint8_t> payload);

// Asks the printer for its state; kStatusFailure when the exchange fails.
std::int32_t GetStatus(Transport& t, std::int32_t port);

}  // namespace tkstat
