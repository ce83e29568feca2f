/*
 * Keeps the port table and work areas and routes every exchange through the Monitor's IoControl.
 * PortInitialize hands out 1-based handles, which the exchanges turn back into names. SetCommand
 * only sends, and RnGetCommand sends and reads a raw reply. GetCommandEX runs RnGetCommand into
 * the private reply area, drops the eight-byte length prefix and copies out the payload. A null
 * monitor or an unknown handle fails the exchange without a call.
 */
#include "transport/transport.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "frame/frame.h"

namespace tkstat {

std::int32_t Transport::PortInitialize(const char16_t* name) {
  if (name == nullptr) return -1;
  std::size_t units = 0;
  while (units < kPortNameUnits && name[units] != u'\0') ++units;
  if (units >= kPortNameUnits) return -1;  // would not fit a slot with its terminator

  for (std::int32_t k = 0; k < portCount_; ++k) {
    const auto& slot = ports_[static_cast<std::size_t>(k)];
    // The terminator is compared too, so "COM1" does not match a stored "COM10".
    if (std::equal(name, name + units + 1, slot.begin())) return k + 1;
  }
  if (portCount_ >= static_cast<std::int32_t>(kPortSlots)) return -1;
  auto& slot = ports_[static_cast<std::size_t>(portCount_)];
  std::copy(name, name + units + 1, slot.begin());
  // Handles are slot index plus one: the first name registered gets 1.
  return ++portCount_;
}

const char16_t* Transport::PortName(std::int32_t port) const {
  if (port < 1 || port > portCount_) return nullptr;
  return ports_[static_cast<std::size_t>(port - 1)].data();
}

std::int32_t Transport::SetCommand(std::int32_t port, const void* data, std::int32_t length) {
  const char16_t* name = PortName(port);
  if (name == nullptr || monitor_ == nullptr || length < 0 || (data == nullptr && length > 0)) {
    return 0;
  }
  std::uint32_t ignored = 0;
  return monitor_->IoControl(name, kIoctlSend, data, static_cast<std::uint32_t>(length), nullptr, 0,
                             &ignored);
}

std::int32_t Transport::RnGetCommand(std::int32_t port, const void* request,
                                     std::int32_t requestLength, void* reply,
                                     std::int32_t replyCapacity, std::int32_t* replyLength) {
  std::int32_t localLength = 0;
  if (replyLength == nullptr) replyLength = &localLength;
  *replyLength = 0;
  auto* out = static_cast<std::uint8_t*>(reply);
  const bool usable = out != nullptr && replyCapacity >= 0;

  std::int32_t result = 0;
  const char16_t* name = PortName(port);
  if (name != nullptr && monitor_ != nullptr && usable && requestLength >= 0 &&
      (request != nullptr || requestLength == 0)) {
    std::uint32_t count = 0;
    result = monitor_->IoControl(name, kIoctlSendRead, request,
                                 static_cast<std::uint32_t>(requestLength), out,
                                 static_cast<std::uint32_t>(replyCapacity), &count);
    // A monitor that claims more than the buffer holds is not believed.
    *replyLength = static_cast<std::int32_t>(
        std::min<std::uint32_t>(count, static_cast<std::uint32_t>(replyCapacity)));
  }
  // This runs even for a refused call, at index 0, which is why reply needs replyCapacity + 1
  // bytes.
  if (usable) out[*replyLength] = 0;
  return result;
}

std::int32_t Transport::GetCommandEX(std::int32_t port, const void* request,
                                     std::int32_t requestLength, void* data,
                                     std::int32_t dataCapacity) {
  // Nowhere to put a payload: fail as a failed exchange, before asking the printer.
  if (data == nullptr || dataCapacity < 0) return -1;
  std::int32_t received = 0;
  // reply_ is kAreaSize + 1 bytes to take RnGetCommand's zero byte.
  if (RnGetCommand(port, request, requestLength, reply_.data(), kAreaSize, &received) == 0) {
    return -1;
  }
  const auto replyBytes =
      std::span<const std::uint8_t>(reply_.data(), static_cast<std::size_t>(received));
  const std::int64_t declared = frame::ReadLengthPrefix(replyBytes);
  const std::int64_t arrived =
      std::max<std::int64_t>(0, std::int64_t{received} - std::int64_t{kReplyPrefixSize});
  std::int64_t n =
      std::min({declared, arrived, std::int64_t{kMaxPayload}, std::int64_t{dataCapacity}});
  // A negative declared length copies nothing.
  if (n < 0) n = 0;
  if (n > 0) std::memcpy(data, reply_.data() + kReplyPrefixSize, static_cast<std::size_t>(n));
  return static_cast<std::int32_t>(n);
}

}  // namespace tkstat
