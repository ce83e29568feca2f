// The built library called from several threads at once: each thread
// registers a port of its own and makes a fixed run of mixed queries; the
// test monitor answers each read with a reply that names its request and its
// port, so a reply that went to the wrong call shows as a wrong result.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "module_loader.h"
#include "test_monitor.h"
#include "tkstat.h"

namespace {

using namespace tkstat::testing;

using InitFn = std::int32_t(TKSTAT_CALL*)(const TkWChar*);
using PortFn = std::int32_t(TKSTAT_CALL*)(std::int32_t);
using TextFn = std::int32_t(TKSTAT_CALL*)(std::int32_t, char*);

constexpr int kThreads = 4;
constexpr int kCallsPerThread = 20'000;

enum class Shape { kStatus, kNumber, kText };

// Each query's answer on the port of thread k (1..4): a text ends in the
// digit k, a number is k * 1000 + base, the status differs by thread.
struct Query {
  const char* entry;
  const char* group;  // of the request the library sends
  const char* name;
  Shape shape;
  const char* prefix;  // of the text or of the number
  int base = 0;
};

constexpr Query kQueries[] = {
    {"RnGetStatus", "STATUS", "", Shape::kStatus, ""},
    {"RnGetVersion", "INFO", "FVER", Shape::kText, "HR70  1.3"},
    {"RnGetSerialNo", "INFO", "SERIAL_NUMBER", Shape::kText, "HR707500000"},
    {"RnGetSensorInfo", "INFO", "SENSOR", Shape::kText, "SENSOR "},
    {"RnGetColorDataChecksum", "MNT_RD", "CTRLD_CHKSUM", Shape::kText, "8D6"},
    {"RnGetPQTY", "INFO", "PQTY", Shape::kNumber, "PQTY", 1},
    {"RnGetCounterL", "MNT_RD", "COUNTER_LIFE", Shape::kNumber, "CL", 2},
    {"RnGetCounterA", "MNT_RD", "COUNTER_A", Shape::kNumber, "CA", 3},
    {"RnGetCounterB", "MNT_RD", "COUNTER_B", Shape::kNumber, "CB", 4},
    {"RnGetMediaCounter", "INFO", "MQTY", Shape::kNumber, "MQTY", 5},
    {"RnGetResolutionH", "INFO", "RESOLUTION_H", Shape::kNumber, "RH", 6},
    {"RnGetFreeBuffer", "INFO", "FREE_PBUFFER", Shape::kNumber, "FPB", 7},
};

constexpr const char* kStatusReply[kThreads] = {"0\r", "1100\r", "1000\r", "FU1\r"};
constexpr std::int32_t kStatusCode[kThreads] = {TKSTAT_READY, TKSTAT_STATE_1100, TKSTAT_STATE_1000,
                                                TKSTAT_UPDATE_MODE_1};

std::string Payload(const Query& q, int k) {
  switch (q.shape) {
    case Shape::kStatus:
      return kStatusReply[k - 1];
    case Shape::kText:
      return q.prefix + std::to_string(k) + "\r";
    case Shape::kNumber:
      break;
  }
  return q.prefix + std::to_string(k * 1000 + q.base) + "\r";
}

std::u16string PortName(int k) {
  return u"THREAD" + std::u16string(1, static_cast<char16_t>(u'0' + k));
}

class LibraryThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenMonitorAndLibrary(&monitor_, &library_));
    Bind<decltype(&TestMonitor_Reset)>(monitor_, "TestMonitor_Reset")();
    const auto answer = Bind<decltype(&TestMonitor_Answer)>(monitor_, "TestMonitor_Answer");
    for (int k = 1; k <= kThreads; ++k) {
      for (const Query& q : kQueries)
        answer(PortName(k).c_str(), q.group, q.name, Payload(q, k).c_str());
    }
    for (const Query& q : kQueries) {
      Entry e;
      if (q.shape == Shape::kText)
        e.text = Bind<TextFn>(library_, q.entry);
      else
        e.number = Bind<PortFn>(library_, q.entry);
      ASSERT_TRUE(e.text != nullptr || e.number != nullptr) << q.entry;
      entries_.push_back(e);
    }
  }

  // One query on thread k's port; true when its result is thread k's answer.
  bool Answered(std::size_t i, std::int32_t port, int k, std::vector<char>& text) const {
    const Query& q = kQueries[i];
    const Entry& e = entries_[i];
    switch (q.shape) {
      case Shape::kStatus:
        return e.number(port) == kStatusCode[k - 1];
      case Shape::kNumber:
        return e.number(port) == k * 1000 + q.base;
      case Shape::kText: {
        const std::string expected = Payload(q, k);
        const std::int32_t n = e.text(port, text.data());
        return n == static_cast<std::int32_t>(expected.size()) - 1 && expected == text.data();
      }
    }
    return false;
  }

  struct Entry {
    PortFn number = nullptr;
    TextFn text = nullptr;
  };

  Module monitor_ = nullptr;
  Module library_ = nullptr;
  std::vector<Entry> entries_;  // bound in the order of kQueries
};

TEST_F(LibraryThreads, EveryReplyBelongsToItsRequest) {
  const auto init = Bind<InitFn>(library_, "RnInitialize");
  // All threads start together (a plain counter: std::latch hangs now and
  // then under wine).
  std::atomic<int> waiting{kThreads};
  int wrong[kThreads] = {};
  std::int32_t ports[kThreads] = {};
  std::vector<std::thread> threads;
  for (int k = 1; k <= kThreads; ++k) {
    threads.emplace_back([&, k] {
      std::vector<char> text(4089);
      const std::u16string name = PortName(k);
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      const std::int32_t port = init(reinterpret_cast<const TkWChar*>(name.c_str()));
      ports[k - 1] = port;
      // Threads start at different queries, so the mix differs at each moment.
      for (int call = 0; call < kCallsPerThread; ++call) {
        const std::size_t i = static_cast<std::size_t>(call + k) % std::size(kQueries);
        if (!Answered(i, port, k, text)) ++wrong[k - 1];
      }
    });
  }
  for (auto& t : threads) t.join();

  int total = 0;
  for (int k = 1; k <= kThreads; ++k) {
    EXPECT_EQ(init(reinterpret_cast<const TkWChar*>(PortName(k).c_str())), ports[k - 1])
        << "thread " << k << "'s port was registered twice or lost";
    total += wrong[k - 1];
  }
  EXPECT_EQ(total, 0) << "wrong results: " << wrong[0] << ", " << wrong[1] << ", " << wrong[2]
                      << ", " << wrong[3] << " of " << kCallsPerThread << " per thread ("
                      << 100.0 * total / (kThreads * kCallsPerThread) << " %)";
}

}  // namespace
