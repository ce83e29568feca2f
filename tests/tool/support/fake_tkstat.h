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

#include "protocol/commands.h"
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

  // Every entry answers from its script by its shape.
#define TK_TOOL_X(name, core, shape)              \
  std::int32_t name(TK_PARAMS_##shape) override { \
    return shape(#name, TK_ARGS_##shape);         \
  }
#define TKSTAT_ENTRY TK_TOOL_ROW
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
#undef TK_TOOL_X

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
  // The port name, narrowed, is logged.
  std::int32_t kInit(const std::string& entry, const char16_t* portName) {
    std::string name;
    for (const char16_t* p = portName; *p != 0; ++p) name.push_back(static_cast<char>(*p));
    return Next(entry, 0, name).result;
  }
  std::int32_t kPort(const std::string& entry, std::int32_t port) {
    return Next(entry, port).result;
  }
  std::int32_t kText(const std::string& entry, std::int32_t port, char* text) {
    const FakeAnswer a = Next(entry, port);
    if (a.result >= 0 || !a.text.empty()) std::memcpy(text, a.text.c_str(), a.text.size() + 1);
    return a.result;
  }
  std::int32_t kData(const std::string& entry, std::int32_t port, const void* data,
                     std::int32_t length) {
    return Next(entry, port,
                std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)))
        .result;
  }
  // Logs the rounded length of bytes, which is what the library sends.
  std::int32_t kBlocks(const std::string& entry, std::int32_t port, const void* data,
                       std::int32_t length) {
    return kData(
        entry, port, data,
        static_cast<std::int32_t>(tkproto::WholeBlocks(static_cast<std::uint32_t>(length))));
  }
  // The scripted text is the payload: copied up to the capacity, the
  // result is the scripted one.
  std::int32_t kCommandEx(const std::string& entry, std::int32_t port, const void* request,
                          std::int32_t requestLength, void* data, std::int32_t dataCapacity) {
    const FakeAnswer a = Next(
        entry, port,
        std::string(static_cast<const char*>(request), static_cast<std::size_t>(requestLength)));
    if (a.result >= 0) {
      const std::size_t n = std::min(a.text.size(), static_cast<std::size_t>(dataCapacity));
      std::memcpy(data, a.text.data(), n);
    }
    return a.result;
  }

  std::map<std::string, std::deque<FakeAnswer>> script_;
  std::map<std::string, FakeAnswer> defaults_;
};

}  // namespace updtool::testing
