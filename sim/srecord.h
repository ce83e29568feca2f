// Motorola S-records, the form of the firmware image: the header record S0
// carries the firmware version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// The version text of the image's first S0 record (its data bytes up to the
// first zero byte), when that record is well formed and its checksum holds.
std::optional<std::string> ImageVersion(const std::string& image);

// One record: type digit, address of `addressBytes` bytes, data; with its
// count and checksum, ending in CR LF.
std::string SRecord(char type, std::uint32_t address, int addressBytes, const std::string& data);

}  // namespace sim
