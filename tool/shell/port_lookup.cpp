#include "shell/port_lookup.h"

namespace updtool {

Text GetRnPort(Spooler& spooler, const Text& printerName) {
  PrinterHandle handle{};
  if (!spooler.OpenPrinter(spooler.ToHostCodePage(printerName), &handle)) return {};

  Text answer;
  const std::uint32_t needed = spooler.Info5Size(handle);
  PrinterInfo5 info;
  if (needed > 0 && spooler.GetInfo5(handle, needed, &info)) {
    const bool usable = (info.attributes & kPrinterAttributeWorkOffline) == 0 &&
                        (info.attributes & kPrinterAttributeEnableBidi) != 0;
    if (usable && info.portName.size() < kPortAreaSize) {
      answer = spooler.FromHostCodePage(info.portName);
      answer = answer.substr(0, answer.find(u'\0'));
    }
  }
  spooler.ClosePrinter(handle);
  return answer;
}

}  // namespace updtool
