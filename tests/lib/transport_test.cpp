/*
 * Tests the Transport's port table and its three exchanges against a ScriptedMonitor, which
 * records each call's port name, control code, bytes sent and output area. Handles count from 1
 * into a table of at most ten names, each under 20 code units. Each exchange resolves its handle
 * to a name first. An unknown handle, or a Transport built without a monitor, fails without
 * reaching the monitor.
 */
#include "transport/transport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "scripted_monitor.h"

namespace tkstat {
namespace {

using testing::ScriptedMonitor;
using testing::ScriptedReply;

// A repeated name gets back its first handle and takes no new slot. Names are compared unit by
// unit, so usb001 is new, which leaves four distinct names.
TEST(PortInitialize, RegistersNamesInOrder) {
  Transport t;
  EXPECT_EQ(t.PortInitialize(u"USB001"), 1);
  EXPECT_EQ(t.PortInitialize(u"USB001"), 1);
  EXPECT_EQ(t.PortInitialize(u"USB002"), 2);
  EXPECT_EQ(t.PortInitialize(u"usb001"), 3);  // letter case counts
  EXPECT_EQ(t.PortInitialize(u""), 4);        // an empty name is a name
  EXPECT_EQ(t.PortInitialize(u"USB002"), 2);
  EXPECT_EQ(t.PortCount(), 4);
}

// A name of 20 or more units, or a null name, returns -1 and takes no slot.
TEST(PortInitialize, RefusesNamesThatDoNotFit) {
  Transport t;
  EXPECT_EQ(t.PortInitialize(u"1234567890123456789"), 1);  // 19 units fit
  EXPECT_EQ(t.PortInitialize(u"12345678901234567890"), -1);
  EXPECT_EQ(t.PortInitialize(u"a much longer port name than any slot"), -1);
  EXPECT_EQ(t.PortInitialize(nullptr), -1);
  EXPECT_EQ(t.PortCount(), 1);
}

// Once ten names are held, a new name is refused while known names still resolve. ResetPorts
// empties the table, so numbering starts again at 1.
TEST(PortInitialize, EleventhDistinctNameIsRefused) {
  Transport t;
  std::u16string names[11];
  for (int i = 0; i < 11; ++i) names[i] = u"PORT" + std::u16string(1, char16_t(u'A' + i));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t.PortInitialize(names[i].c_str()), i + 1);
  EXPECT_EQ(t.PortInitialize(names[10].c_str()), -1);
  EXPECT_EQ(t.PortInitialize(names[9].c_str()), 10);  // known names still resolve
  EXPECT_EQ(t.PortCount(), 10);
  t.ResetPorts();
  EXPECT_EQ(t.PortInitialize(names[10].c_str()), 1);
}

// SetCommand sends the bytes, embedded zero included, under code 0x220038 with no output area, and
// returns the monitor's result. A failure gives 0.
TEST(SetCommand, HandsBytesToTheMonitorUnchanged) {
  ScriptedMonitor m;
  Transport t(&m);
  t.PortInitialize(u"USB001");
  const int port = t.PortInitialize(u"USB002");
  m.Push({7, "", -1});
  const char data[] = {'a', '\0', 'b'};
  EXPECT_EQ(t.SetCommand(port, data, 3), 7);  // the monitor's result, unchanged
  ASSERT_EQ(m.calls.size(), 1u);
  EXPECT_EQ(m.calls[0].port, u"USB002");
  EXPECT_EQ(m.calls[0].code, 0x220038u);
  EXPECT_EQ(m.calls[0].sent, std::string(data, 3));
  EXPECT_TRUE(m.calls[0].outNull);
  EXPECT_EQ(m.calls[0].outCapacity, 0u);
  m.PushFailure();
  EXPECT_EQ(t.SetCommand(port, data, 3), 0);
}

// The handles 0, -1, 2 (only one name is registered) and 11 (past ten slots) all fail.
// RnGetCommand also sets the count to 0.
TEST(Exchanges, UnregisteredHandleOrMissingEntryFailWithoutCallingTheMonitor) {
  ScriptedMonitor m;
  Transport t(&m);
  t.PortInitialize(u"USB001");
  char buf[16] = "untouched";
  std::int32_t len = 99;
  for (int port : {0, -1, 2, 11}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(t.SetCommand(port, "x", 1), 0);
    EXPECT_EQ(t.RnGetCommand(port, "x", 1, buf, 8, &len), 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(t.GetCommandEX(port, "x", 1, buf, 8), -1);
  }
  EXPECT_TRUE(m.calls.empty());

  Transport noEntry(nullptr);
  noEntry.PortInitialize(u"USB001");
  EXPECT_EQ(noEntry.SetCommand(1, "x", 1), 0);
  EXPECT_EQ(noEntry.GetCommandEX(1, "x", 1, buf, 8), -1);
}

// RnGetCommand uses code 0x22003C and gives the monitor the caller's capacity. It stores the count
// and writes a zero at buf[count]. A claimed count of 5000 against capacity 8 becomes 8, so the
// zero lands at index 8 and index 9 keeps its x.
TEST(RnGetCommand, TerminatesTheReplyAndNeverWritesPastCapacity) {
  ScriptedMonitor m;
  Transport t(&m);
  const int port = t.PortInitialize(u"USB001");
  char buf[16];
  std::int32_t len = -5;

  std::memset(buf, 'x', sizeof buf);
  m.Push({1, "abc", -1});
  EXPECT_EQ(t.RnGetCommand(port, "req", 3, buf, 8, &len), 1);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(std::string(buf, 4), std::string("abc\0", 4));
  EXPECT_EQ(m.calls.back().code, 0x22003Cu);
  EXPECT_EQ(m.calls.back().outCapacity, 8u);

  // A failure before any count: the zero byte goes to index 0.
  std::memset(buf, 'x', sizeof buf);
  m.Push({0, "", 0});
  EXPECT_EQ(t.RnGetCommand(port, "req", 3, buf, 8, &len), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(buf[0], '\0');

  // A monitor claiming more than the buffer holds is cut to the capacity.
  std::memset(buf, 'x', sizeof buf);
  m.Push({1, "12345678", 5000});
  EXPECT_EQ(t.RnGetCommand(port, "req", 3, buf, 8, &len), 1);
  EXPECT_EQ(len, 8);
  EXPECT_EQ(buf[8], '\0');
  EXPECT_EQ(buf[9], 'x');
}

struct ExCase {
  const char* name;
  ScriptedReply reply;
  std::int32_t capacity;
  std::int32_t expected;
  std::string copied;
};

// The monitor always gets a 4096-byte area, whatever the caller's capacity. The reply's first 8
// bytes are the declared length: leading spaces are skipped and digits are read up to the first
// non-digit. The copy is the smallest of that length, the bytes that arrived after the header, the
// caller's capacity and 4096 - 8 = 4088. No terminator is added.
TEST(GetCommandEX, CopiesTheDeclaredPayloadWithinSoundBounds) {
  const std::string big(4096, 'p');
  const ExCase cases[] = {
      {"declared twelve", {1, "00000012abcdefghijkl", -1}, 4096, 12, "abcdefghijkl"},
      {"spaces before digits", {1, "      12abcdefghijkl", -1}, 4096, 12, "abcdefghijkl"},
      {"stops at non-digit", {1, "0000001Aabc", -1}, 4096, 1, "a"},
      {"no digits", {1, "ABCDEFGHabc", -1}, 4096, 0, ""},
      {"more declared than arrived", {1, "00000100abc", -1}, 4096, 3, "abc"},
      {"negative declared", {1, "-0000005abc", -1}, 4096, 0, ""},
      {"capacity bounds", {1, "00000012abcdefghijkl", -1}, 5, 5, "abcde"},
      {"short reply", {1, "0000", -1}, 4096, 0, ""},
      {"full area", {1, "00004088" + big.substr(0, 4088), -1}, 4096, 4088, big.substr(0, 4088)},
      {"over the area", {1, "00009999" + big, -1}, 9999, 4088, big.substr(0, 4088)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMonitor m;
    Transport t(&m);
    const int port = t.PortInitialize(u"USB001");
    m.Push(c.reply);
    std::string data(5000, '#');
    EXPECT_EQ(t.GetCommandEX(port, "req", 3, data.data(), c.capacity), c.expected);
    EXPECT_EQ(data.substr(0, c.copied.size()), c.copied);
    EXPECT_EQ(data[c.copied.size()], '#');  // nothing beyond, no terminator
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].outCapacity, 4096u);
    EXPECT_EQ(m.calls[0].sent, "req");
  }
}

// A null buffer or a negative capacity returns -1 before anything is sent, and the buffer keeps
// its contents.
TEST(GetCommandEX, NowhereToPutThePayloadFailsBeforeSending) {
  struct Case {
    bool nullData;
    std::int32_t capacity;
    std::int32_t expected;
    bool sends;
  };
  // A buffer of capacity 0 still asks: nothing fits, so 0 bytes are copied.
  const Case cases[] = {
      {true, 4096, -1, false},       {false, -1, -1, false}, {true, -1, -1, false},
      {false, INT32_MIN, -1, false}, {false, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "null " << c.nullData << ", capacity " << c.capacity);
    ScriptedMonitor m;
    Transport t(&m);
    const int port = t.PortInitialize(u"USB001");
    m.PushPayload("abc");
    char data[8] = "keepme";
    EXPECT_EQ(t.GetCommandEX(port, "req", 3, c.nullData ? nullptr : data, c.capacity), c.expected);
    EXPECT_STREQ(data, "keepme");
    EXPECT_EQ(m.calls.size(), c.sends ? 1u : 0u);
  }
}

// A monitor result of 0 gives -1 and copies nothing, even though the reply holds a valid header
// and payload.
TEST(GetCommandEX, FailedExchangeLeavesTheBufferUntouched) {
  ScriptedMonitor m;
  Transport t(&m);
  const int port = t.PortInitialize(u"USB001");
  m.Push({0, "00000003abc", -1});
  char data[8] = "keepme";
  EXPECT_EQ(t.GetCommandEX(port, "req", 3, data, 8), -1);
  EXPECT_STREQ(data, "keepme");
}

}  // namespace
}  // namespace tkstat
