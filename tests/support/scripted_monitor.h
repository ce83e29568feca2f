// A monitor for tests: records every call and replays scripted replies.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "framed_reply.h"
#include "monitor/monitor.h"

namespace tkstat::testing {

struct MonitorCall {
  std::u16string port;
  std::uint32_t code = 0;
  std::string sent;  // bytes as handed over
  bool outNull = false;
  std::uint32_t outCapacity = 0;
};

struct ScriptedReply {
  std::int32_t result = 1;
  std::string bytes;        // written to the output buffer (up to its capacity)
  std::int64_t count = -1;  // count reported; -1: the number of bytes written
};

class ScriptedMonitor : public Monitor {
 public:
  // Replies are used in order; with none left, each call returns
  // defaultResult with no reply bytes.
  void Push(ScriptedReply r) { replies_.push_back(std::move(r)); }
  // A successful read reply "<8-digit length><payload>".
  void PushPayload(const std::string& payload) { Push({1, FramedReply(payload), -1}); }
  void PushFailure() { Push({0, "", -1}); }

  std::int32_t IoControl(const char16_t* port, std::uint32_t code, const void* in,
                         std::uint32_t inLength, void* out, std::uint32_t outCapacity,
                         std::uint32_t* outCount) override {
    MonitorCall call;
    call.port = port;
    call.code = code;
    call.sent.assign(static_cast<const char*>(in), inLength);
    call.outNull = out == nullptr;
    call.outCapacity = outCapacity;
    calls.push_back(std::move(call));

    ScriptedReply r{defaultResult, "", -1};
    if (!replies_.empty()) {
      r = std::move(replies_.front());
      replies_.pop_front();
    }
    std::size_t written = 0;
    if (out != nullptr) {
      written = r.bytes.size() < outCapacity ? r.bytes.size() : outCapacity;
      std::memcpy(out, r.bytes.data(), written);
    }
    *outCount =
        r.count >= 0 ? static_cast<std::uint32_t>(r.count) : static_cast<std::uint32_t>(written);
    return r.result;
  }

  std::vector<MonitorCall> calls;
  std::int32_t defaultResult = 1;  // result of calls beyond the script

 private:
  std::deque<ScriptedReply> replies_;
};

}  // namespace tkstat::testing
