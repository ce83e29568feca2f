// The library seam for tests: each entry answers from its own script
// (results in order, then a default) and every call is logged with the
// bytes it was handed.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "state/tkstat_api.h"

namespace updtool::testing {

struct FakeAnswer {
  std::int32_t result = 0;
  std::string text;  // copied (with a terminator) into a text buffer or reply area
};

struct FakeCall {
  std::string entry;
  std::int32_t port = 0;
  std::string data;  // bytes handed in: port name (narrowed), data, request
};

class FakeTkStat final : public TkStatApi {
 public:
  void Push(const std::string& entry, FakeAnswer a) { script_[entry].push_back(std::move(a)); }
  void Default(const std::string& entry, FakeAnswer a) { defaults_[entry] = std::move(a); }

  std::vector<FakeCall> calls;
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.entry);
    return out;
  }
  std::size_t Count(const std::string& entry) const {
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [&](const FakeCall& c) { return c.entry == entry; }));
  }

  std::int32_t RnInitialize(const char16_t* portName) override {
    std::string name;
    for (const char16_t* p = portName; *p != 0; ++p) name.push_back(static_cast<char>(*p));
    return Next("RnInitialize", 0, name).result;
  }
  std::int32_t RnGetStatus(std::int32_t port) override { return Number("RnGetStatus", port); }
  std::int32_t RnGetVersion(std::int32_t port, char* text) override {
    return TextEntry("RnGetVersion", port, text);
  }
  std::int32_t RnGetSensorInfo(std::int32_t port, char* text) override {
    return TextEntry("RnGetSensorInfo", port, text);
  }
  std::int32_t RnGetMedia(std::int32_t port, char* text) override {
    return TextEntry("RnGetMedia", port, text);
  }
  std::int32_t RnGetMediaLotNo(std::int32_t port, char* text) override {
    return TextEntry("RnGetMediaLotNo", port, text);
  }
  std::int32_t RnGetSerialNo(std::int32_t port, char* text) override {
    return TextEntry("RnGetSerialNo", port, text);
  }
  std::int32_t RnGetColorDataVersion(std::int32_t port, char* text) override {
    return TextEntry("RnGetColorDataVersion", port, text);
  }
  std::int32_t RnGetColorDataChecksum(std::int32_t port, char* text) override {
    return TextEntry("RnGetColorDataChecksum", port, text);
  }
  std::int32_t RnGetPQTY(std::int32_t port) override { return Number("RnGetPQTY", port); }
  std::int32_t RnGetCounterL(std::int32_t port) override { return Number("RnGetCounterL", port); }
  std::int32_t RnGetCounterA(std::int32_t port) override { return Number("RnGetCounterA", port); }
  std::int32_t RnGetCounterB(std::int32_t port) override { return Number("RnGetCounterB", port); }
  std::int32_t RnGetMediaCounter(std::int32_t port) override {
    return Number("RnGetMediaCounter", port);
  }
  std::int32_t RnGetMediaColorOffset(std::int32_t port) override {
    return Number("RnGetMediaColorOffset", port);
  }
  std::int32_t RnGetResolutionH(std::int32_t port) override {
    return Number("RnGetResolutionH", port);
  }
  std::int32_t RnGetResolutionV(std::int32_t port) override {
    return Number("RnGetResolutionV", port);
  }
  std::int32_t RnGetFreeBuffer(std::int32_t port) override {
    return Number("RnGetFreeBuffer", port);
  }
  std::int32_t RnSetClearCounterA(std::int32_t port) override {
    return Number("RnSetClearCounterA", port);
  }
  std::int32_t RnSetClearCounterB(std::int32_t port) override {
    return Number("RnSetClearCounterB", port);
  }
  std::int32_t RnSetFirmwUpdateMode(std::int32_t port) override {
    return Number("RnSetFirmwUpdateMode", port);
  }
  std::int32_t RnSetFirmwDataWrite(std::int32_t port, const void* data,
                                   std::int32_t length) override {
    return Data("RnSetFirmwDataWrite", port, data, length);
  }
  std::int32_t RnSetColorDataWrite(std::int32_t port, const void* data,
                                   std::int32_t length) override {
    return Data("RnSetColorDataWrite", port, data, length);
  }
  // Logs the rounded length of bytes, which is what the library sends.
  std::int32_t RnSetColorDataVersion(std::int32_t port, const void* data,
                                     std::int32_t length) override {
    const std::int32_t rounded = length % 16 ? (length / 16 + 1) * 16 : length;
    return Data("RnSetColorDataVersion", port, data, rounded);
  }
  std::int32_t RnSetColorDataClear(std::int32_t port) override {
    return Number("RnSetColorDataClear", port);
  }
  std::int32_t RnSetCommand(std::int32_t port, const void* data, std::int32_t length) override {
    return Data("RnSetCommand", port, data, length);
  }
  // The scripted text is the payload: copied up to the capacity, the
  // result is the scripted one.
  std::int32_t RnGetCommandEX(std::int32_t port, const void* request, std::int32_t requestLength,
                              void* data, std::int32_t dataCapacity) override {
    const FakeAnswer a = Next(
        "RnGetCommandEX", port,
        std::string(static_cast<const char*>(request), static_cast<std::size_t>(requestLength)));
    if (a.result >= 0) {
      const std::size_t n = std::min(a.text.size(), static_cast<std::size_t>(dataCapacity));
      std::memcpy(data, a.text.data(), n);
    }
    return a.result;
  }

 private:
  FakeAnswer Next(const std::string& entry, std::int32_t port, std::string data = {}) {
    calls.push_back({entry, port, std::move(data)});
    auto& queue = script_[entry];
    if (!queue.empty()) {
      FakeAnswer a = queue.front();
      queue.pop_front();
      return a;
    }
    return defaults_[entry];
  }
  std::int32_t Number(const std::string& entry, std::int32_t port) {
    return Next(entry, port).result;
  }
  std::int32_t TextEntry(const std::string& entry, std::int32_t port, char* text) {
    const FakeAnswer a = Next(entry, port);
    if (a.result >= 0 || !a.text.empty()) std::memcpy(text, a.text.c_str(), a.text.size() + 1);
    return a.result;
  }
  std::int32_t Data(const std::string& entry, std::int32_t port, const void* data,
                    std::int32_t length) {
    return Next(entry, port,
                std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)))
        .result;
  }

  std::map<std::string, std::deque<FakeAnswer>> script_;
  std::map<std::string, FakeAnswer> defaults_;
};

}  // namespace updtool::testing
