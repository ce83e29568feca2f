/*
 * Tests the query layer on a Transport wired to a ScriptedMonitor. Each test queues payloads or
 * failures, runs a query, and checks both the decoded result and the exact request sent. The
 * monitor hands out replies in queue order, one per exchange, so a test that queues several
 * payloads must call its queries in that same order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "queries/info.h"
#include "queries/status.h"
#include "scripted_monitor.h"

namespace tkstat {
namespace {

using frame::Cmd;
using testing::ScriptedMonitor;

// m is declared before t, so the monitor exists when t is built from its address and when the
// constructor registers USB001, which gives each test port 1.
class QueryTest : public ::testing::Test {
 protected:
  QueryTest() : t(&m) { port = t.PortInitialize(u"USB001"); }

  // The one request the last query sent.
  std::string Sent() const { return m.calls.empty() ? "" : m.calls.back().sent; }

  ScriptedMonitor m;
  Transport t;
  std::int32_t port = 0;
};

// Every status request is the same 32 bytes: ESC, P, STATUS and 24 spaces. A number missing from
// the tables, such as FU4 or 999, gives 0x80000000, as does an empty payload.
TEST_F(QueryTest, StatusMapsEveryReplyOfTheTables) {
  struct Case {
    std::string payload;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"0\r", 0x10001},
      {"1\r", 0x10002},
      {"2\r", 0x10004},
      {"500\r", 0x10020},
      {"510\r", 0x10040},
      {"1000\r", 0x20001},
      {"1010\r", 0x20020},
      {"1100\r", 0x10008},
      {"1200\r", 0x10010},
      {"1300\r", 0x20002},
      {"1400\r", 0x20004},
      {"1500\r", 0x20008},
      {"1600\r", 0x20010},
      {"2000\r", 0x40001},
      {"2100\r", 0x40002},
      {"2200\r", 0x40004},
      {"2300\r", 0x40008},
      {"2400\r", 0x40010},
      {"2500\r", 0x40020},
      {"2600\r", 0x40040},
      {"2610\r", 0x40200},
      {"2700\r", 0x40080},
      {"2800\r", 0x40100},
      {"3000\r", 0x80001},
      {"FU1\r", 0x100001},
      {"FU2\r", 0x100002},
      {"FU3\r", 0x100004},
      {"FU101\r", 0x100008},
      {"FU200\r", 0x100010},
      {"FU300\r", 0x100020},
      // Failures: unknown numbers, no digits, the prefix in lower case.
      {"FU4\r", 0x80000000},
      {"FU0", 0x80000000},
      {"FU\r", 0x80000000},
      {"FU-1", 0x80000000},
      {"-1\r", 0x80000000},
      {"999\r", 0x80000000},
      {"READY\r", 0x80000000},
      {"fu1\r", 0x80000000},
      {"", 0x80000000},
      // Leading white space and a sign are read as the number.
      {"   1000", 0x20001},
      {"+0", 0x10001},
      {"FU 1", 0x100001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    m.PushPayload(c.payload);
    EXPECT_EQ(static_cast<std::uint32_t>(GetStatus(t, port)), c.code);
    EXPECT_EQ(Sent(), std::string("\x1bPSTATUS") + std::string(24, ' '));
  }
}

// The whole number is read, so 2610123456 is not taken as 2610. Two payloads queued before two
// calls are consumed in order: the first call gets 1000 and the second gets the empty payload. A
// failed exchange and an unregistered handle also give kStatusFailure.
TEST_F(QueryTest, StatusReadsOnlyThisReplyAndFailsOnAFailedExchange) {
  m.PushPayload("2610123456\r");
  EXPECT_EQ(GetStatus(t, port), kStatusFailure);
  m.PushPayload("1000\r");  // a shorter reply after a longer one
  EXPECT_EQ(GetStatus(t, port), 0x20001);
  m.PushPayload("1000");
  m.PushPayload("");  // an empty payload is no number, not the earlier 1000
  EXPECT_EQ(GetStatus(t, port), 0x20001);
  EXPECT_EQ(GetStatus(t, port), kStatusFailure);
  m.PushFailure();
  EXPECT_EQ(GetStatus(t, port), kStatusFailure);
  EXPECT_EQ(GetStatus(t, 5), kStatusFailure);  // unregistered handle
}

// Each request is ESC, P, a 22-byte name field and 8 spaces, which is 32 bytes like the status
// request. The number follows the query's own prefix, and spaces after the prefix are skipped (CM
// 12 gives 12). A missing number, a wrong prefix or an empty payload gives 0, and only a failed
// exchange gives -1.
TEST_F(QueryTest, NumberQueriesReadTheirPrefix) {
  struct Case {
    Cmd cmd;
    const char* name;  // name field of the request
    std::string payload;
    std::int32_t expected;
  };
  const Case cases[] = {
      {Cmd::kPqty, "INFO  PQTY            ", "PQTY15\r", 15},
      {Cmd::kCounterLife, "MNT_RDCOUNTER_LIFE    ", "CL0000123\r", 123},
      {Cmd::kCounterA, "MNT_RDCOUNTER_A       ", "CA77\r", 77},
      {Cmd::kCounterA, "MNT_RDCOUNTER_A       ", "CA\r", 0},
      {Cmd::kCounterB, "MNT_RDCOUNTER_B       ", "CB-3\r", -3},
      {Cmd::kCounterMatte, "MNT_RDCOUNTER_MATTE   ", "CMAT9\r", 9},
      {Cmd::kCounterM, "MNT_RDCOUNTER_M       ", "CM 12\r", 12},
      {Cmd::kCounterP, "MNT_RDCOUNTER_P       ", "CP400\r", 400},
      {Cmd::kResolutionH, "INFO  RESOLUTION_H    ", "RH300\r", 300},
      {Cmd::kResolutionV, "INFO  RESOLUTION_V    ", "RV600\r", 600},
      {Cmd::kFreeBuffer, "INFO  FREE_PBUFFER    ", "FPB65536\r", 65536},
      {Cmd::kMediaQty, "INFO  MQTY            ", "MQTY50\r", 50},
      {Cmd::kPqty, "INFO  PQTY            ", "pqty15\r", 0},      // prefix case counts
      {Cmd::kCounterLife, "MNT_RDCOUNTER_LIFE    ", "CA5\r", 0},  // someone else's prefix
      {Cmd::kCounterLife, "MNT_RDCOUNTER_LIFE    ", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    m.PushPayload(c.payload);
    EXPECT_EQ(NumberQuery(t, port, c.cmd), c.expected);
    EXPECT_EQ(Sent(), std::string("\x1bP") + c.name + "        ");
  }
  m.PushFailure();
  EXPECT_EQ(NumberQuery(t, port, Cmd::kCounterA), -1);
}

// Each payload is queued three times because each of the three queries consumes one.
// GetMediaCounterR gives 1 only for MQTY51 among these cases. GetMediaIdSetInfo gives the MDID
// number, or -1 when there is no MDID prefix or no digits. Its request ends in eight zeros instead
// of spaces.
TEST_F(QueryTest, MembersWithRulesOfTheirOwn) {
  struct Case {
    std::string payload;
    std::int32_t counter, counterR, mediaId;
  };
  // The same payload read by three queries; only the matching prefix counts.
  const Case cases[] = {
      {"MQTY50\r", 50, 0, -1}, {"MQTY51\r", 51, 1, -1}, {"MQTY-7\r", -7, 0, -1},
      {"MQTY-1\r", -1, 0, -1}, {"MQTY0\r", 0, 0, -1},   {"MDID42\r", 0, 0, 42},
      {"MDID\r", 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    m.PushPayload(c.payload);
    m.PushPayload(c.payload);
    m.PushPayload(c.payload);
    EXPECT_EQ(NumberQuery(t, port, Cmd::kMediaQty), c.counter);
    EXPECT_EQ(GetMediaCounterR(t, port), c.counterR);
    EXPECT_EQ(GetMediaIdSetInfo(t, port), c.mediaId);
    EXPECT_EQ(Sent(), std::string("\x1bPMNT_RDMEDIA_ID_SET    00000000"));
  }
  m.PushFailure();
  EXPECT_EQ(GetMediaCounterR(t, port), -1);
  m.PushFailure();
  EXPECT_EQ(GetMediaIdSetInfo(t, port), -1);
}

// The four bytes after MC are each read as a signed char and folded most significant first. For
// example, 7F 80 00 00 gives 127*16777216 - 128*65536 = 2122317824, and FF FF FF FF gives
// -16777216 - 65536 - 256 - 1 = -16843009.
TEST_F(QueryTest, MediaColorOffsetFoldsSignedBytes) {
  struct Case {
    std::string payload;
    std::int32_t expected;
  };
  const Case cases[] = {
      {std::string("MC\x00\x00\x01\x02", 6), 258},
      {std::string("MC\x00\x00\xFF\x00", 6), -256},
      {std::string("MC\xFF\xFF\xFF\xFF", 6), -16843009},  // each byte signed
      {std::string("MC\x01\x00\x00\x00\r", 7), 16777216},
      {std::string("MC\x7F\x80\x00\x00", 6), 2122317824},
      {std::string("MC\x00\x01", 4), -1},  // too short to hold the four bytes
  };
  for (const auto& c : cases) {
    m.PushPayload(c.payload);
    EXPECT_EQ(GetMediaColorOffset(t, port), c.expected);
  }
  EXPECT_EQ(Sent(), std::string("\x1bPINFO  MCOLOR") + std::string(18, ' '));
  m.PushFailure();
  EXPECT_EQ(GetMediaColorOffset(t, port), -1);
}

// kLessOne returns the text length less one (11 bytes give 10, empty gives -1), and kWhole returns
// the length itself. kFromThird copies from the third byte on, but it still returns the payload
// length less one, so MDabc\r copies four bytes and returns 5. kFixedTwenty always returns 20.
// Exactly the text and one terminator are written, so the byte after them stays '#'.
TEST_F(QueryTest, TextQueriesCopyTheTextAndCountByTheirRule) {
  struct Case {
    Cmd cmd;
    TextRule rule;
    std::string request;  // group and name as sent
    std::string payload;
    std::int32_t expected;
    std::string copied;  // with its terminator
  };
  const std::string kVersion = "HR70  1.20\r";
  const Case cases[] = {
      {Cmd::kFirmwareVersion, TextRule::kLessOne, "INFO  FVER            ", kVersion, 10,
       kVersion + '\0'},
      {Cmd::kSensor, TextRule::kLessOne, "INFO  SENSOR          ", "S1\r", 2,
       std::string("S1\r\0", 4)},
      {Cmd::kSerialNumber, TextRule::kLessOne, "INFO  SERIAL_NUMBER   ", "A1234567\r", 8,
       std::string("A1234567\r\0", 10)},
      {Cmd::kColorChecksum, TextRule::kLessOne, "MNT_RDCTRLD_CHKSUM    ", "FC36\r", 4,
       std::string("FC36\r\0", 6)},
      {Cmd::kColorVersionRead, TextRule::kWhole, "TBL_RDVersion         ", "0130", 4,
       std::string("0130\0", 5)},
      {Cmd::kMedia, TextRule::kFromThird, "INFO  MEDIA           ", "MDabc\r", 5,
       std::string("abc\r\0", 5)},
      {Cmd::kMediaLot, TextRule::kFixedTwenty, "INFO  MLOT            ", "LOT9\r", 20,
       std::string("LOT9\r\0", 6)},
      // The text ends at its first zero byte.
      {Cmd::kSerialNumber, TextRule::kLessOne, "INFO  SERIAL_NUMBER   ", std::string("AB\0CD", 5),
       1, std::string("AB\0", 3)},
      // Empty payloads.
      {Cmd::kFirmwareVersion, TextRule::kLessOne, "INFO  FVER            ", "", -1,
       std::string(1, '\0')},
      {Cmd::kColorVersionRead, TextRule::kWhole, "TBL_RDVersion         ", "", 0,
       std::string(1, '\0')},
      {Cmd::kMediaLot, TextRule::kFixedTwenty, "INFO  MLOT            ", "", 20,
       std::string(1, '\0')},
      {Cmd::kMedia, TextRule::kFromThird, "INFO  MEDIA           ", "M", 0, std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    // An earlier, longer reply must not show through.
    m.PushPayload(std::string(300, 'Z'));
    char scratch[4089];
    TextQuery(t, port, c.cmd, c.rule, scratch);

    m.PushPayload(c.payload);
    std::string text(4200, '#');
    EXPECT_EQ(TextQuery(t, port, c.cmd, c.rule, text.data()), c.expected);
    EXPECT_EQ(text.substr(0, c.copied.size()), c.copied);
    EXPECT_EQ(text[c.copied.size()], '#');
    const std::string lengthField =
        c.cmd == Cmd::kColorChecksum || c.cmd == Cmd::kColorVersionRead ? "00000000" : "        ";
    EXPECT_EQ(Sent(), "\x1bP" + c.request + lengthField);
  }
}

// A 4088-byte payload returns 4087 and fills 4089 bytes with its terminator, which is the size the
// callers' buffers use.
TEST_F(QueryTest, TextQueriesHandleTheLongestPayload) {
  const std::string longest(4088, 'L');
  m.PushPayload(longest);
  std::string text(4200, '#');
  EXPECT_EQ(TextQuery(t, port, Cmd::kSensor, TextRule::kLessOne, text.data()), 4087);
  EXPECT_EQ(text.substr(0, 4089), longest + '\0');
}

// A failed exchange returns -1 and writes not even a terminator.
TEST_F(QueryTest, FailedTextQueryLeavesTheCallersBufferAlone) {
  m.PushFailure();
  char text[16] = "keep";
  EXPECT_EQ(TextQuery(t, port, Cmd::kFirmwareVersion, TextRule::kLessOne, text), -1);
  EXPECT_STREQ(text, "keep");
}

}  // namespace
}  // namespace tkstat
