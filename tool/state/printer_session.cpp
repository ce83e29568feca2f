#include "state/printer_session.h"

#include <algorithm>
#include <array>
#include <string>

#include "protocol/commands.h"
#include "state/text.h"

namespace updtool {
namespace {

using TextEntry = std::int32_t (TkStatApi::*)(std::int32_t, char*);
using NumberEntry = std::int32_t (TkStatApi::*)(std::int32_t);

struct TextForm {
  TextEntry entry;
  std::int32_t width;  // the characters of the form; 0: as many as counted
};

constexpr TextForm kTextForms[] = {
    {&TkStatApi::RnGetVersion, 0},
    {&TkStatApi::RnGetSerialNo, 0},
    {&TkStatApi::RnGetSensorInfo, 0},
    {&TkStatApi::RnGetMedia, 0},
    {&TkStatApi::RnGetMediaLotNo, 0},
    {&TkStatApi::RnGetColorDataVersion, 0},
    {&TkStatApi::RnGetColorDataChecksum, kChecksumWidth},
};

constexpr NumberEntry kNumberEntries[] = {
    &TkStatApi::RnGetResolutionH, &TkStatApi::RnGetResolutionV,  &TkStatApi::RnGetFreeBuffer,
    &TkStatApi::RnGetCounterL,    &TkStatApi::RnGetCounterA,     &TkStatApi::RnGetCounterB,
    &TkStatApi::GetCounterMatte,  &TkStatApi::GetCounterM,       &TkStatApi::GetCounterP,
    &TkStatApi::RnGetPQTY,        &TkStatApi::RnGetMediaCounter, &TkStatApi::GetMediaCounter_R,
};

// The single-byte version text, followed by zero bytes up to the whole
// blocks that the library sends, with room for a terminating zero at least
// (a name of whole blocks gets one more block of zeros).
std::string VersionBytes(const Text& name) {
  std::string bytes = Narrow(name);
  bytes.resize(tkproto::WholeBlocks(bytes.size() + 1), '\0');
  return bytes;
}

// What the library returns when the image did not go out: the monitor
// refused it (0), or the header piece before it failed (-1).
constexpr bool ImageRefused(std::int32_t r) {
  return r == 0 || r == -1;
}

}  // namespace

bool PrinterReply::Is(const Text& expected) const {
  return Trim(received) == Trim(expected);
}

Text PrinterReply::Display() const {
  return Trim(text.substr(0, text.find_first_of(u"\r\n")));
}

StatusClass PrinterStatus::Class() const {
  switch (code) {
    case TKSTAT_FAILURE:
      return StatusClass::kNoAnswer;
    case TKSTAT_READY:
    case TKSTAT_STATE_1100:
    case TKSTAT_STATE_1000:
    case TKSTAT_UPDATE_MODE_1:
      return StatusClass::kReady;
    case TKSTAT_MEDIA_REQUEST:
      return StatusClass::kMedia;
    default:
      break;
  }
  // Ready-class, state-class and update-mode codes: the printer is about
  // something else. Error and system-error codes, and codes of no class.
  constexpr std::int32_t kBusyClasses = 0x10000 | 0x20000 | 0x100000;
  return (code & kBusyClasses) != 0 ? StatusClass::kBusy : StatusClass::kError;
}

bool PrinterStatus::ReadyAgain() const {
  return (Accepted() && !InUpdateMode()) || Class() == StatusClass::kMedia;
}

std::int32_t PrinterSession::Register(const Text& portName) {
  port_ = api_.RnInitialize(portName.c_str());
  return port_;
}

PrinterStatus PrinterSession::Status() {
  return {api_.RnGetStatus(port_)};
}

Reading<PrinterReply> PrinterSession::Read(TextQuery query) {
  const TextForm& form = kTextForms[static_cast<std::size_t>(query)];
  // No reply overruns this area (see kTextBufferSize).
  std::array<char, kTextBufferSize> area{};
  std::int32_t count = (api_.*form.entry)(port_, area.data());
  if (count < 0) return NoValue::kNoAnswer;
  if (form.width > 0) count = std::min(count, form.width);
  PrinterReply reply;
  reply.count = count;
  reply.received = TakeReply(area.data(), area.size(), count);
  reply.whole = TakeReply(area.data(), area.size(), static_cast<std::int32_t>(area.size()));
  reply.text = Trim(codePage_.FromHostCodePage(Narrow(reply.received)));
  return reply;
}

Reading<std::int32_t> PrinterSession::Read(NumberQuery query) {
  const std::int32_t n = (api_.*kNumberEntries[static_cast<std::size_t>(query)])(port_);
  if (n < 0) return NoValue::kNoAnswer;
  return n;
}

void PrinterSession::EnterUpdateMode() {
  api_.RnSetFirmwUpdateMode(port_);
}

bool PrinterSession::WriteFirmware(std::span<const std::uint8_t> image) {
  return !ImageRefused(
      api_.RnSetFirmwDataWrite(port_, image.data(), static_cast<std::int32_t>(image.size())));
}

void PrinterSession::ClearColorData() {
  api_.RnSetColorDataClear(port_);
}

void PrinterSession::SetColorDataVersion(const Text& name) {
  const std::string version = VersionBytes(name);
  api_.RnSetColorDataVersion(port_, version.data(), static_cast<std::int32_t>(name.size()));
}

void PrinterSession::WriteColorData(std::span<const std::uint8_t> data) {
  api_.RnSetColorDataWrite(port_, data.data(), static_cast<std::int32_t>(data.size()));
}

bool PrinterSession::SendFrame(std::span<const std::uint8_t> frame) {
  return api_.RnSetCommand(port_, frame.data(), static_cast<std::int32_t>(frame.size())) != 0;
}

Reading<std::int32_t> PrinterSession::ExchangeFrame(std::span<const std::uint8_t> request,
                                                    std::span<std::uint8_t> reply,
                                                    std::int32_t capacity) {
  const std::int32_t n = api_.RnGetCommandEX(
      port_, request.data(), static_cast<std::int32_t>(request.size()), reply.data(), capacity);
  if (n < 0) return NoValue::kNoAnswer;
  return n;
}

}  // namespace updtool
