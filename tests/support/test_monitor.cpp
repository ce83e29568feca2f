// A language-monitor module for tests of the built library: its
// MonitorIoControl records every call and replays replies that the test
// queues through the TestMonitor_* functions, or, once the test has given
// it answers, answers each read by its request. Built without the entry
// (TEST_MONITOR_NO_ENTRY) it stands for a monitor library that lacks it.
#include "test_monitor.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "framed_reply.h"
#include "tkmon.h"

#define TM_EXPORT extern "C" TKMON_EXPORT

namespace {

struct Call {
  std::u16string port;
  std::uint32_t code;
  std::string sent;
};

struct Reply {
  std::int32_t result;
  std::string bytes;
};

std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

std::deque<Reply>& Replies() {
  static std::deque<Reply> replies;
  return replies;
}

struct AnswerKey {
  std::u16string port;
  std::string group, name;  // of the request, without padding
  auto operator<=>(const AnswerKey&) const = default;
};

std::map<AnswerKey, std::string>& Answers() {
  static std::map<AnswerKey, std::string> answers;
  return answers;
}

#if !defined(TEST_MONITOR_NO_ENTRY)
constexpr std::uint32_t kSendRead = 0x22003C;

std::string_view Unpadded(const char* field, std::size_t size) {
  const std::string_view s(field, size);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// A read gets the answer for its port and its request's group and name (the
// six and sixteen bytes after the introducer and the mark); a read with none
// fails, a send succeeds. Nothing is recorded or changed, so any number of
// threads may call at once. Each exchange yields the processor, as a real
// monitor waiting on the printer does, so that other threads run while one
// is under way.
std::int32_t Answer(const char16_t* port, std::uint32_t code, const void* in,
                    std::uint32_t inLength, void* out, std::uint32_t outCapacity,
                    std::uint32_t* outCount) {
  if (outCount != nullptr) *outCount = 0;
  std::this_thread::yield();
  if (code != kSendRead) return 1;
  const auto* frame = static_cast<const char*>(in);
  if (frame == nullptr || inLength < 24 || frame[0] != '\x1b' || frame[1] != 'P') return 0;
  const auto it = Answers().find(
      AnswerKey{port, std::string(Unpadded(frame + 2, 6)), std::string(Unpadded(frame + 8, 16))});
  if (it == Answers().end()) return 0;
  const std::string reply = tkstat::testing::FramedReply(it->second);
  const std::size_t n = reply.size() < outCapacity ? reply.size() : outCapacity;
  if (out != nullptr) std::memcpy(out, reply.data(), n);
  if (outCount != nullptr) *outCount = static_cast<std::uint32_t>(out != nullptr ? n : 0);
  return 1;
}
#endif

}  // namespace

#if !defined(TEST_MONITOR_NO_ENTRY)
TM_EXPORT std::int32_t TKMON_CALL MonitorIoControl(const TkMonChar* port, std::uint32_t code,
                                                   const void* in, std::uint32_t inLength,
                                                   void* out, std::uint32_t outCapacity,
                                                   std::uint32_t* outCount) {
  if (!Answers().empty()) {
    return Answer(reinterpret_cast<const char16_t*>(port), code, in, inLength, out, outCapacity,
                  outCount);
  }
  Call call{std::u16string(reinterpret_cast<const char16_t*>(port)), code,
            std::string(static_cast<const char*>(in), inLength)};
  Calls().push_back(std::move(call));
  Reply r{1, ""};
  if (!Replies().empty()) {
    r = Replies().front();
    Replies().pop_front();
  }
  std::size_t n = 0;
  if (out != nullptr) {
    n = r.bytes.size() < outCapacity ? r.bytes.size() : outCapacity;
    std::memcpy(out, r.bytes.data(), n);
  }
  if (outCount != nullptr) *outCount = static_cast<std::uint32_t>(n);
  return r.result;
}
// An overload of another shape would leave the name ambiguous here.
static_assert(std::is_same_v<decltype(&MonitorIoControl), MonitorIoControlFn>);
#endif

TM_EXPORT void TestMonitor_Reset() {
  Calls().clear();
  Replies().clear();
  Answers().clear();
}

TM_EXPORT void TestMonitor_Answer(const char16_t* port, const char* group, const char* name,
                                  const char* payload) {
  Answers()[AnswerKey{port, group, name}] = payload;
}

TM_EXPORT void TestMonitor_PushReply(std::int32_t result, const char* bytes, std::int32_t length) {
  Replies().push_back({result, std::string(bytes, static_cast<std::size_t>(length))});
}

TM_EXPORT std::int32_t TestMonitor_CallCount() {
  return static_cast<std::int32_t>(Calls().size());
}

TM_EXPORT std::int32_t TestMonitor_GetCall(std::int32_t index, char16_t* port, std::uint32_t* code,
                                           char* sent, std::int32_t capacity) {
  if (index < 0 || static_cast<std::size_t>(index) >= Calls().size()) return -1;
  const Call& c = Calls()[static_cast<std::size_t>(index)];
  const std::size_t units = c.port.size() < 63 ? c.port.size() : 63;
  std::memcpy(port, c.port.data(), units * sizeof(char16_t));
  port[units] = u'\0';
  *code = c.code;
  const std::size_t n = c.sent.size() < static_cast<std::size_t>(capacity)
                            ? c.sent.size()
                            : static_cast<std::size_t>(capacity);
  std::memcpy(sent, c.sent.data(), n);
  return static_cast<std::int32_t>(c.sent.size());
}
