// A spooler for tests: a table of installed printers; logs every call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "state/spooler.h"
#include "state/text.h"

namespace updtool::testing {

struct FakePrinter {
  std::string name;
  std::uint32_t attributes = kPrinterAttributeEnableBidi;
  std::string port;
  bool opens = true;
  std::int64_t infoSize = -1;  // -1: a plausible size for the record
};

// A usable printer on `port`.
inline FakePrinter Usable(std::string name, std::string port) {
  return {std::move(name), kPrinterAttributeEnableBidi, std::move(port)};
}

class FakeSpooler final : public Spooler {
 public:
  std::vector<FakePrinter> printers;
  std::vector<std::string> calls;
  // Runs before each listing with the pass number (0 first): printers can
  // come and go between detection passes.
  std::function<void(int)> beforeList;

  std::vector<Text> DeviceNames() override {
    if (beforeList) beforeList(passes_);
    ++passes_;
    calls.push_back("list");
    std::vector<Text> names;
    for (const auto& p : printers) names.push_back(Widen(p.name));
    return names;
  }
  bool OpenPrinter(const std::string& name, PrinterHandle* handle) override {
    calls.push_back("open " + name);
    for (std::size_t i = 0; i < printers.size(); ++i) {
      if (printers[i].name == name && printers[i].opens) {
        *handle = i + 1;
        return true;
      }
    }
    return false;
  }
  std::uint32_t Info5Size(PrinterHandle handle) override {
    calls.push_back("size");
    const FakePrinter& p = printers[handle - 1];
    if (p.infoSize >= 0) return static_cast<std::uint32_t>(p.infoSize);
    return static_cast<std::uint32_t>(20 + p.name.size() + p.port.size() + 2);
  }
  bool GetInfo5(PrinterHandle handle, std::uint32_t size, PrinterInfo5* info) override {
    calls.push_back("get " + std::to_string(size));
    const FakePrinter& p = printers[handle - 1];
    info->portName = p.port;
    info->attributes = p.attributes;
    return true;
  }
  void ClosePrinter(PrinterHandle handle) override {
    calls.push_back("close " + std::to_string(handle));
  }
  std::string ToHostCodePage(std::u16string_view text) override { return Narrow(text); }
  Text FromHostCodePage(std::string_view bytes) override { return Widen(bytes); }

 private:
  int passes_ = 0;
};

}  // namespace updtool::testing
