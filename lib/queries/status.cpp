/*
 * Turns the printer's status reply into the public status codes. GetStatus reads the status
 * payload, then MapStatusReply picks the update-mode or the plain table by whether the payload
 * begins "FU", and Lookup searches that table.
 */
#include "queries/status.h"

#include <array>
#include <utility>

#include "frame/frame.h"
#include "queries/info.h"

namespace tkstat {
namespace {

using Row = std::pair<std::int32_t, std::int32_t>;  // reply number, status code

// The reply numbers and the status codes of the public header they map to.
constexpr std::array<Row, 6> kUpdateModeTable{{
    {1, TKSTAT_UPDATE_MODE_1},
    {2, TKSTAT_UPDATE_MODE_2},
    {3, TKSTAT_UPDATE_MODE_3},
    {101, TKSTAT_UPDATE_MODE_101},
    {200, TKSTAT_UPDATE_MODE_200},
    {300, TKSTAT_UPDATE_MODE_300},
}};

constexpr std::array<Row, 24> kPlainTable{{
    {0, TKSTAT_READY},         {1, TKSTAT_READY_1},       {2, TKSTAT_READY_2},
    {500, TKSTAT_STATE_500},   {510, TKSTAT_STATE_510},   {1000, TKSTAT_STATE_1000},
    {1010, TKSTAT_STATE_1010}, {1100, TKSTAT_STATE_1100}, {1200, TKSTAT_MEDIA_REQUEST},
    {1300, TKSTAT_STATE_1300}, {1400, TKSTAT_STATE_1400}, {1500, TKSTAT_STATE_1500},
    {1600, TKSTAT_STATE_1600}, {2000, TKSTAT_ERROR_2000}, {2100, TKSTAT_ERROR_2100},
    {2200, TKSTAT_ERROR_2200}, {2300, TKSTAT_ERROR_2300}, {2400, TKSTAT_ERROR_2400},
    {2500, TKSTAT_ERROR_2500}, {2600, TKSTAT_ERROR_2600}, {2610, TKSTAT_ERROR_2610},
    {2700, TKSTAT_ERROR_2700}, {2800, TKSTAT_ERROR_2800}, {3000, TKSTAT_SYSTEM_ERROR},
}};

// Linear search by reply number; when nothing was parsed, or when no row holds the number, the
// result is kStatusFailure.
template <std::size_t N>
std::int32_t Lookup(const std::array<Row, N>& table, std::optional<std::int32_t> number) {
  if (!number) return kStatusFailure;
  for (const auto& [reply, code] : table) {
    if (reply == *number) return code;
  }
  return kStatusFailure;
}

}  // namespace

std::int32_t MapStatusReply(std::span<const std::uint8_t> payload) {
  // "FU101" maps to TKSTAT_UPDATE_MODE_101, while "FU4" and a plain "101" both give
  // kStatusFailure.
  if (payload.size() >= 2 && payload[0] == 'F' && payload[1] == 'U') {
    return Lookup(kUpdateModeTable, frame::ReadPrefixedNumber(payload, "FU"));
  }
  // Leading white space is skipped and parsing stops at the first non-digit, so "2610\r" maps to
  // TKSTAT_ERROR_2610.
  return Lookup(kPlainTable, frame::ReadNumber(payload));
}

std::int32_t GetStatus(Transport& t, std::int32_t port) {
  const std::int32_t n = ReadCommand(t, port, frame::Cmd::kStatus);
  if (n < 0) return kStatusFailure;
  // Only this reply's n bytes are parsed, not older bytes in the area.
  return MapStatusReply({t.ResultArea(), static_cast<std::size_t>(n)});
}

}  // namespace tkstat
