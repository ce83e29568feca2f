#include "queries/status.h"

#include <array>
#include <utility>

#include "frame/frame.h"
#include "queries/info.h"

namespace tkstat {
namespace {

using Row = std::pair<std::int32_t, std::int32_t>;  // reply number, status code

constexpr std::array<Row, 6> kUpdateModeTable{{
    {1, 0x100001},
    {2, 0x100002},
    {3, 0x100004},
    {101, 0x100008},
    {200, 0x100010},
    {300, 0x100020},
}};

constexpr std::array<Row, 24> kPlainTable{{
    {0, 0x10001},    {1, 0x10002},    {2, 0x10004},    {500, 0x10020},  {510, 0x10040},
    {1000, 0x20001}, {1010, 0x20020}, {1100, 0x10008}, {1200, 0x10010}, {1300, 0x20002},
    {1400, 0x20004}, {1500, 0x20008}, {1600, 0x20010}, {2000, 0x40001}, {2100, 0x40002},
    {2200, 0x40004}, {2300, 0x40008}, {2400, 0x40010}, {2500, 0x40020}, {2600, 0x40040},
    {2610, 0x40200}, {2700, 0x40080}, {2800, 0x40100}, {3000, 0x80001},
}};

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
  if (payload.size() >= 2 && payload[0] == 'F' && payload[1] == 'U') {
    return Lookup(kUpdateModeTable, frame::ReadPrefixedNumber(payload, "FU"));
  }
  return Lookup(kPlainTable, frame::ReadNumber(payload));
}

std::int32_t GetStatus(Transport& t, std::int32_t port) {
  const std::int32_t n = ReadCommand(t, port, frame::Cmd::kStatus);
  if (n < 0) return kStatusFailure;
  return MapStatusReply({t.ResultArea(), static_cast<std::size_t>(n)});
}

}  // namespace tkstat
