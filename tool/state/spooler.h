// The print-spooler seam: the installed printers and their level-5
// information.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/tool_state.h"

namespace updtool {

inline constexpr std::uint32_t kPrinterAttributeWorkOffline = 0x400;
inline constexpr std::uint32_t kPrinterAttributeEnableBidi = 0x800;

// The fields of the level-5 record the tool reads.
struct PrinterInfo5 {
  std::string portName;  // single-byte, up to its terminating zero
  std::uint32_t attributes = 0;
};

using PrinterHandle = std::uintptr_t;

class Spooler {
 public:
  virtual ~Spooler() = default;

  // The device name of each installed printer, in the host's order; read
  // afresh on every call.
  virtual std::vector<Text> DeviceNames() = 0;

  // Opens a printer by its single-byte name. False (handle untouched) when
  // it cannot be opened.
  virtual bool OpenPrinter(const std::string& name, PrinterHandle* handle) = 0;
  // The size in bytes of the printer's level-5 information (the first query,
  // with no buffer); 0 when the spooler reports none.
  virtual std::uint32_t Info5Size(PrinterHandle handle) = 0;
  // The level-5 information, read into a buffer of `size` bytes (the second
  // query). False when the spooler fills nothing; *info is then untouched.
  virtual bool GetInfo5(PrinterHandle handle, std::uint32_t size, PrinterInfo5* info) = 0;
  virtual void ClosePrinter(PrinterHandle handle) = 0;

  // Conversions between the tool's wide text and the host's single-byte
  // code page, in which the spooler's single-byte entries take and give names.
  virtual std::string ToHostCodePage(std::u16string_view text) = 0;
  virtual Text FromHostCodePage(std::string_view bytes) = 0;
};

// Forwards every call to another spooler: a filter derives from it and
// overrides only what it changes.
class SpoolerWrapper : public Spooler {
 public:
  explicit SpoolerWrapper(Spooler& target) : target_(target) {}
  Spooler& target() { return target_; }

  std::vector<Text> DeviceNames() override { return target_.DeviceNames(); }
  bool OpenPrinter(const std::string& name, PrinterHandle* handle) override {
    return target_.OpenPrinter(name, handle);
  }
  std::uint32_t Info5Size(PrinterHandle handle) override { return target_.Info5Size(handle); }
  bool GetInfo5(PrinterHandle handle, std::uint32_t size, PrinterInfo5* info) override {
    return target_.GetInfo5(handle, size, info);
  }
  void ClosePrinter(PrinterHandle handle) override { target_.ClosePrinter(handle); }
  std::string ToHostCodePage(std::u16string_view text) override {
    return target_.ToHostCodePage(text);
  }
  Text FromHostCodePage(std::string_view bytes) override { return target_.FromHostCodePage(bytes); }

 private:
  Spooler& target_;
};

}  // namespace updtool
