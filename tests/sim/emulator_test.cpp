// The emulated printer, driven through the library's own queries and
// writes in process, with a virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "queries/info.h"
#include "queries/status.h"
#include "sim/emulated_printer.h"
#include "sim/frame_reader.h"
#include "sim/scenario_file.h"
#include "sim/srecord.h"
#include "writes/writes.h"

namespace sim {
namespace {

using tkstat::TextRule;
using tkstat::frame::Cmd;

// A sound firmware image: the header record carrying `version` (none when
// empty), `records` data records of 16 bytes, the termination record.
std::string Image(const std::string& version, int records = 1) {
  std::string image = version.empty() ? std::string() : SRecord('0', 0, 2, version);
  for (int r = 0; r < records; ++r) {
    image += SRecord('3', 0x100000u + 16u * static_cast<std::uint32_t>(r), 4,
                     std::string(16, static_cast<char>(r)));
  }
  return image + SRecord('7', 0x100000, 4, "");
}

class EmulatorTest : public ::testing::Test {
 protected:
  // Every printer of a test took every command it was sent, but for those
  // the test owned up to.
  void TearDown() override { Check(); }
  void Check() {
    if (!printer_) return;
    std::string lines;
    for (std::size_t i = owned_; i < printer_->Unexpected().size(); ++i) {
      lines += "\n  " + printer_->Unexpected()[i];
    }
    EXPECT_EQ(printer_->Unexpected().size(), owned_) << lines;
    owned_ = 0;
  }
  // The printer was sent `n` more things it does not take, on purpose.
  void OwnUp(std::size_t n) {
    owned_ += n;
    EXPECT_EQ(printer_->Unexpected().size(), owned_);
  }
  void Start(Scenario s = {}) {
    Check();
    printer_ = std::make_unique<EmulatedPrinter>(std::move(s), [this] { return now_; });
    t_.SetMonitor(printer_.get());
    t_.ResetPorts();
    port_ = t_.PortInitialize(u"USB001");
  }
  std::string Text(Cmd cmd, TextRule rule = TextRule::kLessOne, std::int32_t* n = nullptr) {
    std::string buf(4089, '\0');
    const std::int32_t got = tkstat::TextQuery(t_, port_, cmd, rule, buf.data());
    if (n != nullptr) *n = got;
    return buf.c_str();
  }
  std::int32_t Status() { return tkstat::GetStatus(t_, port_); }
  void WriteTable(const std::string& version, const std::string& data) {
    tkstat::SetColorDataVersion(t_, port_, version.data(),
                                static_cast<std::int32_t>(version.size()));
    tkstat::SetDataWrite(t_, port_, Cmd::kColorDataWrite, data.data(),
                         static_cast<std::int32_t>(data.size()));
  }

  std::uint64_t now_ = 1000;
  std::size_t owned_ = 0;
  std::unique_ptr<EmulatedPrinter> printer_;
  tkstat::Transport t_;
  std::int32_t port_ = 0;
};

// Every read command of the catalogue, answered from the printer's state.
TEST_F(EmulatorTest, AnswersEveryReadCommandFromItsState) {
  Scenario s;
  s.initial.serial = "HR7X75000004";
  s.initial.resolutionV = 600;
  s.initial.printPosAdjust = -17;
  Start(s);
  const PrinterState& st = printer_->State();
  EXPECT_EQ(Status(), 0x10001);

  struct Number {
    Cmd cmd;
    std::int32_t expected;
  };
  const Number numbers[] = {
      {Cmd::kPqty, st.pqty},
      {Cmd::kResolutionH, st.resolutionH},
      {Cmd::kResolutionV, 600},
      {Cmd::kFreeBuffer, st.freeBuffer},
      {Cmd::kMediaQty, st.mediaQty},
      {Cmd::kCounterLife, st.counterLife},
      {Cmd::kCounterA, st.counterA},
      {Cmd::kCounterB, st.counterB},
      {Cmd::kCounterMatte, st.counterMatte},
      {Cmd::kCounterM, st.counterM},
      {Cmd::kCounterP, st.counterP},
  };
  for (const auto& n : numbers) EXPECT_EQ(tkstat::NumberQuery(t_, port_, n.cmd), n.expected);
  EXPECT_EQ(tkstat::GetMediaIdSetInfo(t_, port_), st.mediaIdSet);
  EXPECT_EQ(tkstat::GetMediaCounterR(t_, port_), st.mediaQty - 50);
  EXPECT_EQ(tkstat::GetMediaColorOffset(t_, port_), 258);

  std::int32_t n = 0;
  EXPECT_EQ(Text(Cmd::kFirmwareVersion, TextRule::kLessOne, &n), "HR70  1.20\r");
  EXPECT_EQ(n, 10);
  EXPECT_EQ(Text(Cmd::kSerialNumber, TextRule::kLessOne, &n), "HR7X75000004\r");
  EXPECT_EQ(n, 12);
  EXPECT_EQ(Text(Cmd::kSensor), st.sensor + "\r");
  EXPECT_EQ(Text(Cmd::kMedia, TextRule::kFromThird), st.media.substr(2) + "\r");
  EXPECT_EQ(Text(Cmd::kMediaLot, TextRule::kFixedTwenty), st.mediaLot + "\r");

  std::string rcv(129, '\0');
  std::uint8_t read[32];
  tkstat::frame::BuildHeader("MNT_RD", "PRINT_POS_ADJUST", tkstat::frame::LengthField::kBlank, 0,
                             read);
  EXPECT_EQ(t_.GetCommandEX(port_, read, 32, rcv.data(), 128), 8);
  EXPECT_EQ(rcv.substr(0, 8), "PPA-017\r");
}

TEST_F(EmulatorTest, StoresWritesAndReadsThemBack) {
  Start();
  tkstat::SetClearCounter(t_, port_, 'A');
  tkstat::SetClearCounter(t_, port_, 'M');
  tkstat::SetValue(t_, port_, Cmd::kCounterPSet, 4242, 0);
  tkstat::SetValue(t_, port_, Cmd::kCutter, 2, -1);
  tkstat::SetValue(t_, port_, Cmd::kRetention, 1, -1);
  const char ppa[] = "\x1bPMNT_WTPRINT_POS_ADJUST00000008PPA+089\r";
  EXPECT_NE(t_.SetCommand(port_, ppa, 40), 0);
  const PrinterState& st = printer_->State();
  EXPECT_EQ(st.counterA, 0);
  EXPECT_EQ(st.counterB, 200);
  EXPECT_EQ(st.counterM, 0);
  EXPECT_EQ(st.counterP, 4242);
  EXPECT_EQ(st.cutterMode, 2);
  EXPECT_EQ(st.retentionMode, 1);
  EXPECT_EQ(st.printPosAdjust, 89);
  EXPECT_EQ(tkstat::NumberQuery(t_, port_, Cmd::kCounterA), 0);
  EXPECT_EQ(tkstat::NumberQuery(t_, port_, Cmd::kCounterP), 4242);
}

TEST_F(EmulatorTest, ColourTablesReadBackTheirVersionAndChecksum) {
  Start();
  tkstat::SendFrame(t_, port_, Cmd::kColorDataClear);
  WriteTable("HR70_300_0130.MTD", std::string("abcdefgh", 8));
  std::int32_t n = 0;
  EXPECT_EQ(Text(Cmd::kColorVersionRead, TextRule::kWhole, &n), "HR70_300_0130.MTD");
  EXPECT_EQ(n, 17);  // as written, without a carriage return
  EXPECT_EQ(Text(Cmd::kColorChecksum, TextRule::kLessOne, &n), TableChecksum("abcdefgh") + "\r");
  EXPECT_EQ(n, 4);
  WriteTable("HR70_600_0130.MTD", "xyz!");
  EXPECT_EQ(Text(Cmd::kColorVersionRead, TextRule::kWhole), "HR70_600_0130.MTD");
  EXPECT_EQ(printer_->State().tables.size(), 2u);
  tkstat::SendFrame(t_, port_, Cmd::kColorDataClear);
  EXPECT_TRUE(printer_->State().tables.empty());
  EXPECT_EQ(Text(Cmd::kColorVersionRead, TextRule::kWhole, &n), "");
  EXPECT_EQ(n, 0);
}

TEST(TableChecksum, IsCrc16CcittFalse) {
  EXPECT_EQ(TableChecksum("123456789"), "29B1");  // the algorithm's check value
  EXPECT_EQ(TableChecksum(""), "FFFF");
}

// The sample files and the tests' data files get the checksums the tool
// expects by their last two bytes.
TEST(TableChecksum, TwoBytesMakeAnyChecksum) {
  struct Case {
    std::string data;
    std::uint16_t target;
    const char* checksum;
  };
  const Case cases[] = {
      {"", 0x0000, "0000"},
      {"", 0xFFFF, "FFFF"},
      {"123456789", 0x1234, "1234"},
      {std::string("MTD\0\xFF", 5), 0xFC36, "FC36"},
      {std::string(1000, 'x'), 0x8D66, "8D66"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checksum);
    const std::string forced = WithTableChecksum(c.data, c.target);
    ASSERT_EQ(forced.size(), c.data.size() + 2);
    EXPECT_EQ(forced.substr(0, c.data.size()), c.data);
    EXPECT_EQ(TableChecksum(forced), c.checksum);
  }
}

// A frame is a stretch of the byte stream: header pieces and payload may
// arrive in separate calls and are read as one frame.
TEST_F(EmulatorTest, ReassemblesFramesSentInPieces) {
  Start();
  const std::string frame = "\x1bPMNT_WTCOUNTERP_SET    00000008";
  t_.SetCommand(port_, frame.data(), 5);
  t_.SetCommand(port_, frame.data() + 5, 20);
  t_.SetCommand(port_, frame.data() + 25, 7);
  EXPECT_EQ(printer_->State().counterP, 400);  // still waiting for the payload
  t_.SetCommand(port_, "0000", 4);
  t_.SetCommand(port_, "0077", 4);
  EXPECT_EQ(printer_->State().counterP, 77);
  // Garbage before a frame is skipped.
  t_.SetCommand(port_, "junk", 4);
  OwnUp(1);
  EXPECT_EQ(Status(), 0x10001);
}

// What the printer does not know fails the call when strict, and is
// answered empty or ignored when not; either way it is recorded.
TEST(StrictPrinter, RefusesWhatItDoesNotKnow) {
  constexpr std::uint32_t kSend = 0x220038;
  constexpr std::uint32_t kRead = 0x22003C;
  const std::string blank(8, ' ');
  struct Case {
    const char* what;
    std::uint32_t code;
    std::string bytes;
    const char* recorded;
    std::int32_t lenientResult;
  };
  const Case cases[] = {
      {"unknown read", kRead, "\x1bPINFO  BOGUS           " + blank, "INFO/BOGUS: no such read", 1},
      {"unknown group", kSend, "\x1bPNOPE  COUNTER_A       00000000", "NOPE/COUNTER_A: no such", 1},
      {"status with a name", kRead, "\x1bPSTATUSFVER            " + blank, "no such read", 1},
      {"counter clear of no counter", kSend,
       "\x1bPMNT_WTCOUNTER_CLEAR   00000004CX\r" + std::string(1, '\0'), "a payload it does not",
       1},
      {"setting not in eight digits", kSend, "\x1bPCNTRL CUTTER          00000008     002",
       "a payload it does not", 1},
      {"zeros where none belong", kRead, "\x1bPSTATUS                00000000", "wrong form", 1},
      {"none where zeros belong", kRead, "\x1bPTBL_RDVersion         " + blank, "wrong form", 1},
      {"a length in spaces", kSend, "\x1bPCNTRL CUTTER                 8" + std::string("00000002"),
       "bytes that start no frame", 1},
      {"bytes before a frame", kRead, "xx\x1bPSTATUS                        ", "2 bytes", 1},
      {"a read sent alone", kSend, "\x1bPSTATUS                        ", "without reading", 1},
      {"a write in a read call", kRead, "\x1bPCNTRL CUTTER          0000000800000002",
       "sent in a read call", 0},
      {"unknown control code", 0x220040, "\x1bPTBL_CL                00000000", "control code", 1},
  };
  for (const Case& c : cases) {
    for (const bool strict : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (strict ? " strict" : " lenient"));
      Scenario s;
      s.strict = strict;
      s.initial.cutterMode = 5;
      EmulatedPrinter p(s, [] { return std::uint64_t{0}; });
      char reply[64] = {};
      std::uint32_t count = 0;
      const std::int32_t result =
          p.IoControl(u"USB001", c.code, c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()),
                      reply, sizeof reply, &count);
      EXPECT_EQ(result, strict ? 0 : c.lenientResult);
      ASSERT_EQ(p.Unexpected().size(), 1u);
      EXPECT_NE(p.Unexpected()[0].find(c.recorded), std::string::npos) << p.Unexpected()[0];
      if (strict) {
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(p.State().cutterMode, 5);  // refused frames change nothing
      }
    }
  }
}

// Bytes left over from a call the printer dropped itself are not the
// sender's fault: they are not counted until the stream is in step again.
TEST(StrictPrinter, ForgivesTheRestOfADroppedFrame) {
  Scenario s;
  s.failExchange = 2;
  EmulatedPrinter p(s, [] { return std::uint64_t{0}; });
  const auto send = [&](const std::string& bytes, std::uint32_t code = 0x220038) {
    char reply[64];
    std::uint32_t count = 0;
    return p.IoControl(u"USB001", code, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                       reply, sizeof reply, &count);
  };
  EXPECT_EQ(send("\x1bPTBL_WTCTRLD_UPDATE_MT "), 1);
  EXPECT_EQ(send("00000004"), 0);  // dropped
  EXPECT_EQ(send("DATA"), 1);      // the rest of the lost frame
  EXPECT_EQ(send("\x1bPSTATUS                        ", 0x22003C), 1);  // the rest skipped
  EXPECT_TRUE(p.Unexpected().empty());
  EXPECT_EQ(send("\x1bPSTATUS                        ", 0x22003C), 1);  // whole frames only
  EXPECT_EQ(send("DATA"), 0);                                           // in step again: counted
  EXPECT_EQ(p.Unexpected().size(), 1u);
}

// Garbage in many calls: each call is listed with its number and how many
// bytes it skipped, up to the kept number, then "and more" once.
TEST(StrictPrinter, ListsTheFirstUnexpectedCallsThenAndMore) {
  EmulatedPrinter p(Scenario{}, [] { return std::uint64_t{0}; });
  const std::string garbage = "zz";
  for (std::size_t i = 0; i < EmulatedPrinter::kUnexpectedKept + 5; ++i) {
    p.IoControl(u"USB001", 0x220038, garbage.data(), 2, nullptr, 0, nullptr);
  }
  const auto& u = p.Unexpected();
  ASSERT_EQ(u.size(), EmulatedPrinter::kUnexpectedKept + 1);
  EXPECT_EQ(u.front(), "call 1: 2 bytes that start no frame");
  EXPECT_EQ(u[u.size() - 2], "call " + std::to_string(EmulatedPrinter::kUnexpectedKept) +
                                 ": 2 bytes that start no frame");
  EXPECT_EQ(u.back(), "and more");
}

// A reset printer is the printer it was built as: whatever the calls
// before left behind (status answers used up, calls counted, update mode, a
// restart under way, a frame half received, tables, counters, the logs),
// the same calls after the reset get what they get from a new printer.
TEST(PrinterReset, ActsAsANewPrinter) {
  struct Refusing final : PrinterSink {
    bool Save(const PrinterState&) override { return false; }
    bool Append(const TranscriptEntry&) override { return true; }
  };
  Scenario s;
  s.statusSequence = {"1200\r", "1300\r"};
  s.failExchange = 3;
  s.systemErrorPolls = 2;
  s.rewriteDelayMs = 10;
  s.restartMs = 100;
  s.initial.tables = {{"OLD", "old data"}};
  std::uint64_t now = 0;
  const auto make = [&] {
    return std::make_unique<EmulatedPrinter>(
        s, [&now] { return now; }, EmulatedPrinter::Wait{}, std::make_unique<Refusing>());
  };
  const std::string image = Image("HR70  1.30");
  const auto program = [&](tkstat::Transport& t, std::int32_t port) {
    tkstat::SetDataWrite(t, port, Cmd::kFlashProgram, image.data(),
                         static_cast<std::int32_t>(image.size()));
  };
  const auto send = [](EmulatedPrinter& p, const std::string& bytes) {
    p.IoControl(u"USB001", tkstat::kIoctlSend, bytes.data(),
                static_cast<std::uint32_t>(bytes.size()), nullptr, 0, nullptr);
  };
  // What the printer has made of a run, all of it.
  const auto seen = [](const EmulatedPrinter& p) {
    std::string text = StateText(p.State());
    for (const auto& e : p.Transcript()) text += TranscriptLine(e);
    for (const auto& f : p.FrameLog()) text += f + "\n";
    for (const auto& u : p.Unexpected()) text += u + "\n";
    return text + "sink errors " + std::to_string(p.SinkErrors()) + " " + p.LastSinkError();
  };
  // The calls after the reset, from time 0.
  const auto after = [&](EmulatedPrinter& p) {
    now = 0;
    tkstat::Transport t(&p);
    const std::int32_t port = t.PortInitialize(u"USB001");
    send(p, "yy");  // counted unless the printer still thinks itself out of step
    std::string answers;
    for (int i = 0; i < 4; ++i, now += 50) {
      answers += std::to_string(tkstat::GetStatus(t, port)) + " ";
    }
    std::string text(4089, '\0');
    for (const Cmd c : {Cmd::kFirmwareVersion, Cmd::kColorChecksum, Cmd::kColorVersionRead}) {
      tkstat::TextQuery(t, port, c, TextRule::kWhole, text.data());
      answers += text.c_str() + std::string("|");
    }
    answers += std::to_string(tkstat::NumberQuery(t, port, Cmd::kCounterA));
    return answers + "\n" + seen(p);
  };
  struct Before {
    const char* what;
    std::function<void(EmulatedPrinter&, tkstat::Transport&, std::int32_t)> calls;
  };
  const Before cases[] = {
      {"a frame half received, in update mode after a restart",
       [&](EmulatedPrinter& p, tkstat::Transport& t, std::int32_t port) {
         for (int i = 0; i < 3; ++i) tkstat::GetStatus(t, port);
         tkstat::SetClearCounter(t, port, 'A');
         const std::string version = "NEW";
         tkstat::SetColorDataVersion(t, port, version.data(), 3);
         tkstat::SendFrame(t, port, Cmd::kFlashRewrite);
         now += 20;
         program(t, port);
         now += 100;
         tkstat::GetStatus(t, port);  // back, with a system error still to come
         send(p, "xx");
         tkstat::SendFrame(t, port, Cmd::kFlashRewrite);
         send(p, "\x1bPSTAT");
       }},
      {"a restart under way",
       [&](EmulatedPrinter& p, tkstat::Transport& t, std::int32_t port) {
         for (int i = 0; i < 3; ++i) tkstat::GetStatus(t, port);
         tkstat::SendFrame(t, port, Cmd::kColorDataClear);
         tkstat::SendFrame(t, port, Cmd::kFlashRewrite);
         now += 20;
         program(t, port);
         send(p, "\x1bPSTAT");  // dropped while it restarts: out of step
       }},
  };
  const std::unique_ptr<EmulatedPrinter> fresh = make();
  const std::string expected = after(*fresh);
  for (const Before& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<EmulatedPrinter> p = make();
    now = 1000;
    tkstat::Transport t(p.get());
    c.calls(*p, t, t.PortInitialize(u"USB001"));
    ASSERT_NE(seen(*p), seen(*make()));  // the calls left something behind
    p->Reset();
    EXPECT_EQ(after(*p), expected);
  }
}

// State and transcript writes that fail are counted and reported, and the
// printer goes on.
TEST(PrinterSinks, FailuresAreCountedAndReported) {
  struct Refusing final : PrinterSink {
    bool Save(const PrinterState&) override { return false; }
    bool Append(const TranscriptEntry&) override { return false; }
  };
  EmulatedPrinter p(
      {}, [] { return std::uint64_t{0}; }, {}, std::make_unique<Refusing>());
  const std::string clear = "\x1bPTBL_CL                00000000";
  EXPECT_EQ(p.IoControl(u"USB001", 0x220038, clear.data(), 32, nullptr, 0, nullptr), 1);
  EXPECT_EQ(p.SinkErrors(), 2u);  // the state after the clear, and the call's line
  EXPECT_NE(p.LastSinkError().find("transcript"), std::string::npos);

  // The files of a scenario, in a folder that does not exist.
  Scenario s;
  s.stateFile = ::testing::TempDir() + "/no such folder/printer.state";
  s.transcriptFile = ::testing::TempDir() + "/no such folder/calls.tsv";
  EmulatedPrinter files(s, [] { return std::uint64_t{0}; });
  files.IoControl(u"USB001", 0x220038, clear.data(), 32, nullptr, 0, nullptr);
  EXPECT_EQ(files.SinkErrors(), 2u);
  EXPECT_FALSE(SaveState(s.stateFile, files.State()));
}

TEST_F(EmulatorTest, RewritesItsFlashAndRestarts) {
  Scenario s;
  s.rewriteDelayMs = 1500;
  s.restartMs = 6000;
  Start(s);
  EXPECT_EQ(tkstat::SendFrame(t_, port_, Cmd::kFlashRewrite), 1);
  now_ += 1000;
  EXPECT_EQ(Status(), 0x10001);  // not yet in update mode
  now_ += 1000;
  EXPECT_EQ(Status(), 0x100001);

  const std::string image = Image("HR70  1.30");
  EXPECT_EQ(tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, image.data(),
                                 static_cast<std::int32_t>(image.size())),
            1);
  now_ += 5999;
  EXPECT_EQ(Status(), tkstat::kStatusFailure);  // gone while it restarts
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "");
  now_ += 1;
  EXPECT_EQ(Status(), 0x10001);
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.30\r");
}

TEST_F(EmulatorTest, ImageWithoutAVersionLeavesTheFirmware) {
  Scenario s;
  s.restartMs = 0;
  Start(s);
  const std::string image = Image("");
  tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, image.data(),
                       static_cast<std::int32_t>(image.size()));
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.20\r");
}

// The boot loader checks an image's S-records before it programs the
// flash. A damaged image fails its call, strict or not, and leaves the
// printer as it was: no restart, the firmware (or the boot loader) it had,
// the refusal listed with the line at fault. With the check off the same
// image is programmed.
TEST_F(EmulatorTest, RefusesADamagedImage) {
  std::string badRecord = SRecord('3', 0x100010, 4, std::string(16, '\x01'));
  badRecord[13] = '0';  // the first data byte made "00": the checksum no longer holds
  const std::string wrongChecksum =
      SRecord('0', 0, 2, "HR70  1.30") + SRecord('3', 0x100000, 4, "data") + badRecord +
      SRecord('7', 0x100000, 4, "") + std::string(13, '\0');  // the sender's fill
  // Longer than the head of a payload the reader keeps, and sent in pieces.
  std::string unterminated = Image("HR70  1.30", 3000);
  unterminated.resize(unterminated.rfind("S7"));
  ASSERT_GT(unterminated.size(), FrameReader::kKeptPayload);
  struct Case {
    const char* what;
    const std::string& image;
    std::size_t piece;  // the payload's bytes per call
    const char* note;
  };
  const Case cases[] = {
      {"a wrong checksum", wrongChecksum, wrongChecksum.size(), "line 3: wrong checksum"},
      {"a long image without its termination", unterminated, 50'000,
       "line 3001: no termination record"},
  };
  for (const Case& c : cases) {
    for (const bool strict : {true, false}) {
      for (const bool bootLoader : {false, true}) {
        for (const bool check : {true, false}) {
          SCOPED_TRACE(std::string(c.what) + (strict ? ", strict" : ", lenient") +
                       (bootLoader ? ", in the boot loader" : "") + (check ? "" : ", check off"));
          Scenario s;
          s.strict = strict;
          s.checkRecords = check;
          s.rewriteDelayMs = 0;
          s.restartMs = 6000;
          if (bootLoader) {
            s.initial.bootLoader = 1;
            s.initial.firmwareVersion.clear();
          }
          Start(s);
          tkstat::SendFrame(t_, port_, Cmd::kFlashRewrite);
          ASSERT_EQ(Status(), 0x100001);
          const std::string header = "\x1bPFW_UPDFLASH_PROGRAM   " +
                                     std::to_string(100'000'000 + c.image.size()).substr(1);
          const auto send = [&](const char* bytes, std::size_t n) {
            return printer_->IoControl(u"USB001", tkstat::kIoctlSend, bytes,
                                       static_cast<std::uint32_t>(n), nullptr, 0, nullptr);
          };
          ASSERT_EQ(send(header.data(), header.size()), 1);
          std::int32_t result = 1;
          for (std::size_t at = 0; at < c.image.size(); at += c.piece) {
            result = send(c.image.data() + at, std::min(c.piece, c.image.size() - at));
          }
          if (!check) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Status(), tkstat::kStatusFailure);  // restarting
            now_ += 6000;
            EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.30\r");
            continue;
          }
          EXPECT_EQ(result, 0);
          ASSERT_EQ(printer_->Unexpected().size(), 1u);
          EXPECT_NE(printer_->Unexpected()[0].find(std::string("FLASH_PROGRAM: image refused: ") +
                                                   c.note),
                    std::string::npos)
              << printer_->Unexpected()[0];
          OwnUp(1);
          const std::string version = bootLoader ? "\r" : "HR70  1.20\r";
          EXPECT_EQ(Status(), 0x100001);  // no restart: still ready for an image
          EXPECT_EQ(Text(Cmd::kFirmwareVersion), version);
          now_ += 6000;
          EXPECT_EQ(Status(), 0x100001);
          EXPECT_EQ(Text(Cmd::kFirmwareVersion), version);
          EXPECT_EQ(printer_->State().bootLoader, bootLoader ? 1 : 0);

          // A sound image after it is programmed as usual.
          const std::string sound = Image("HR70  1.30", 3000) + std::string(7, '\0');
          EXPECT_EQ(tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, sound.data(),
                                         static_cast<std::int32_t>(sound.size())),
                    1);
          now_ += 6000;
          EXPECT_EQ(Status(), 0x10001);
          EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.30\r");
        }
      }
    }
  }
}

TEST_F(EmulatorTest, ScriptedFaults) {
  Scenario s;
  s.statusSequence = {"1200\r", "FU4\r"};
  s.failExchange = 3;
  s.systemErrorPolls = 2;
  s.restartMs = 0;
  s.checksumOverride = "0BAD";
  Start(s);
  EXPECT_EQ(Status(), 0x10010);
  EXPECT_EQ(Status(), tkstat::kStatusFailure);
  EXPECT_EQ(Status(), tkstat::kStatusFailure);  // call 3 fails
  EXPECT_EQ(Status(), 0x10001);
  EXPECT_EQ(Text(Cmd::kColorChecksum), "0BAD\r");
  const std::string image = Image("HR70  1.30");
  tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, image.data(),
                       static_cast<std::int32_t>(image.size()));
  EXPECT_EQ(Status(), 0x80001);  // system error after the flash
  EXPECT_EQ(Status(), 0x80001);
  EXPECT_EQ(Status(), 0x10001);

  Scenario gone;
  gone.failFrom = 2;
  Start(gone);
  EXPECT_EQ(Status(), 0x10001);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Status(), tkstat::kStatusFailure);
  const auto& log = printer_->Transcript();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].result, 1);
  EXPECT_EQ(log[0].reply, "000000020\r");
  EXPECT_EQ(log[3].result, 0);
}

// Power lost during call k: that call fails and does nothing, and the
// printer starts again at once with what its flash and tables hold.
TEST_F(EmulatorTest, PowerCuts) {
  const std::string image = Image("HR70  1.30");
  const auto program = [&] {
    return tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, image.data(),
                                static_cast<std::int32_t>(image.size()));
  };
  Scenario s;
  s.rewriteDelayMs = 0;
  s.restartMs = 6000;

  // In update mode, before the image: the old firmware, the mode left.
  s.powerCutAt = 3;
  Start(s);
  tkstat::SendFrame(t_, port_, Cmd::kFlashRewrite);
  EXPECT_EQ(Status(), 0x100001);
  EXPECT_EQ(Status(), tkstat::kStatusFailure);  // call 3: the cut
  EXPECT_EQ(Status(), 0x10001);
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.20\r");

  // The image's own piece cut: it never arrived, nothing was programmed.
  s.powerCutAt = 5;
  Start(s);
  tkstat::SendFrame(t_, port_, Cmd::kFlashRewrite);
  EXPECT_EQ(Status(), 0x100001);
  EXPECT_EQ(program(), 0);  // calls 3, 4 and 5
  now_ += 6000;
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.20\r");

  // During the flash rewrite: the boot loader, until an image is programmed.
  s.powerCutAt = 6;
  Start(s);
  tkstat::SendFrame(t_, port_, Cmd::kFlashRewrite);
  EXPECT_EQ(Status(), 0x100001);
  EXPECT_EQ(program(), 1);
  EXPECT_EQ(Status(), tkstat::kStatusFailure);  // call 6, while it restarts
  now_ += 60'000;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Status(), 0x100001);
    EXPECT_EQ(Text(Cmd::kFirmwareVersion), "\r");
  }
  tkstat::SendFrame(t_, port_, Cmd::kFlashRewrite);
  EXPECT_EQ(program(), 1);
  now_ += 6000;
  EXPECT_EQ(Status(), 0x10001);
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.30\r");

  // Tables: a cleared one stays cleared; one whose data was cut keeps its
  // version and reports the checksum of what it got.
  s = {};
  s.initial.tables = {{"OLD", "old data"}};
  s.powerCutAt = 7;  // the data piece of the write: clear is 1, version 2-5, data 6-8
  Start(s);
  tkstat::SendFrame(t_, port_, Cmd::kColorDataClear);
  WriteTable("HR70_300_0130.MTD", "table data");
  EXPECT_EQ(printer_->State().tables.count("OLD"), 0u);
  EXPECT_EQ(Text(Cmd::kColorVersionRead, TextRule::kWhole), "HR70_300_0130.MTD");
  EXPECT_EQ(Text(Cmd::kColorChecksum), TableChecksum("") + "\r");
}

// The boot loader is kept across runs like the rest of the state.
TEST_F(EmulatorTest, BootLoaderIsKeptInTheStateFile) {
  const std::string path = ::testing::TempDir() + "/emulator_boot_loader.txt";
  std::remove(path.c_str());
  Scenario s;
  s.stateFile = path;
  s.rewriteDelayMs = 0;
  s.powerCutAt = 6;
  Start(s);
  tkstat::SendFrame(t_, port_, Cmd::kFlashRewrite);
  Status();
  const std::string image = Image("HR70  1.30");
  tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, image.data(),
                       static_cast<std::int32_t>(image.size()));
  Status();  // the cut
  s.powerCutAt = 0;
  Start(s);
  EXPECT_EQ(Status(), 0x100001);
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "\r");
}

// A command named to fail fails the call that completes its frame, and has
// no effect; a frame whose sender went quiet in the middle is dropped.
TEST_F(EmulatorTest, RefusedCommandAndAbandonedFrame) {
  Scenario s;
  s.failCommand = "FLASH_PROGRAM";
  s.restartMs = 0;
  Start(s);
  const std::string image = Image("HR70  1.30");
  EXPECT_EQ(tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, image.data(),
                                 static_cast<std::int32_t>(image.size())),
            0);
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.20\r");

  Start();
  const std::string frame = "\x1bPMNT_WTCOUNTERP_SET    00000008";
  t_.SetCommand(port_, frame.data(), static_cast<std::int32_t>(frame.size()));
  now_ += 2000;  // the payload never comes
  EXPECT_EQ(Status(), 0x10001);
  EXPECT_EQ(printer_->State().counterP, 400);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The generated sample files make the printer report the new version and
// the checksums the tool expects.
TEST_F(EmulatorTest, SampleFilesGiveTheExpectedVersionAndChecksums) {
  Scenario s;
  s.restartMs = 0;
  s.rewriteDelayMs = 0;
  Start(s);
  const std::string dir = SAMPLES_DIR;
  const std::string image = ReadFile(dir + "/HR70_0130.S");
  ASSERT_GT(image.size(), 1'000'000u);
  ASSERT_LT(image.size(), 3'000'000u);
  EXPECT_EQ(ImageVersion(image), "HR70  1.30");
  tkstat::SendFrame(t_, port_, Cmd::kFlashRewrite);
  EXPECT_EQ(Status(), 0x100001);
  EXPECT_EQ(tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, image.data(),
                                 static_cast<std::int32_t>(image.size())),
            1);
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.30\r");

  struct Table {
    const char* file;
    const char* checksum;
  };
  for (const Table& table :
       {Table{"HR70_300_0130.MTD", "FC36"}, Table{"HR70_600_0130.MTD", "8D66"}}) {
    const std::string data = ReadFile(dir + "/" + table.file);
    ASSERT_GT(data.size(), 10'000u);
    ASSERT_LT(data.size(), 60'000u);
    ASSERT_EQ(data.size() % 4, 0u);
    WriteTable(table.file, data);
    EXPECT_EQ(Text(Cmd::kColorVersionRead, TextRule::kWhole), table.file);
    EXPECT_EQ(Text(Cmd::kColorChecksum), std::string(table.checksum) + "\r");
  }
}

TEST(ImageVersion, NeedsAWellFormedHeaderRecord) {
  EXPECT_EQ(ImageVersion(SRecord('0', 0, 2, "HR70  1.30")), "HR70  1.30");
  EXPECT_EQ(ImageVersion(SRecord('0', 0, 2, std::string("V1\0pad", 6))), "V1");
  std::string bad = SRecord('0', 0, 2, "HR70  1.30");
  bad[bad.size() - 3] ^= 1;  // checksum off by one bit
  EXPECT_EQ(ImageVersion(bad), std::nullopt);
  EXPECT_EQ(ImageVersion("S0"), std::nullopt);
  EXPECT_EQ(ImageVersion("S00"), std::nullopt);
  EXPECT_EQ(ImageVersion(""), std::nullopt);
}

TEST(ScenarioFile, ParsesKeysAndRejectsUnknownOnes) {
  Scenario s;
  EXPECT_TRUE(s.strict);
  EXPECT_TRUE(s.checkRecords);
  std::string error;
  ASSERT_TRUE(
      ParseScenario("# a comment\n"
                    "firmware_version = HR70  1.10\r\n"
                    "status = 1200\n"
                    "status_sequence = 0,FU1,3000\n"
                    "fail_from = 7\n"
                    "restart_ms = 250\n"
                    "power_cut_at = 12\n"
                    "fail_command = FLASH_PROGRAM\n"
                    "receive_timeout_ms = 900\n"
                    "strict = 0\n"
                    "check_records = 0\n",
                    &s, &error))
      << error;
  EXPECT_EQ(s.initial.firmwareVersion, "HR70  1.10");
  EXPECT_EQ(s.initial.idleStatus, 1200);
  EXPECT_EQ(s.statusSequence, (std::vector<std::string>{"0\r", "FU1\r", "3000\r"}));
  EXPECT_EQ(s.failFrom, 7);
  EXPECT_EQ(s.restartMs, 250u);
  EXPECT_EQ(s.powerCutAt, 12);
  EXPECT_EQ(s.failCommand, "FLASH_PROGRAM");
  EXPECT_EQ(s.receiveTimeoutMs, 900u);
  EXPECT_FALSE(s.strict);
  EXPECT_FALSE(s.checkRecords);
  EXPECT_FALSE(ParseScenario("firmware = x\n", &s, &error));
  EXPECT_NE(error.find("firmware"), std::string::npos);
  EXPECT_FALSE(ParseScenario("no equals sign\n", &s, &error));
}

// What each line of a hand-written scenario comes to: a value (read back
// by `field`), or the error that names the line, the key and why.
TEST(ScenarioFile, CommentsBlanksAndBadValues) {
  using Field = std::function<std::string(const Scenario&)>;
  const Field checksum = [](const Scenario& s) { return s.checksumOverride; };
  const Field version = [](const Scenario& s) { return s.initial.firmwareVersion; };
  const Field media = [](const Scenario& s) { return s.initial.media; };
  const Field status = [](const Scenario& s) { return std::to_string(s.initial.idleStatus); };
  const Field position = [](const Scenario& s) { return std::to_string(s.initial.printPosAdjust); };
  const Field sequence = [](const Scenario& s) {
    std::string all;
    for (const std::string& item : s.statusSequence) all += item.substr(0, item.size() - 1) + ";";
    return all;
  };
  const Field transcript = [](const Scenario& s) { return s.transcriptFile; };
  struct Case {
    const char* text;
    Field field;
    const char* value;  // null: an error
    const char* error;
  };
  const Case cases[] = {
      {"checksum_override = 0BAD   # a wrong checksum\n", checksum, "0BAD", ""},
      {"firmware_version = HR70  1.40   # newer\n", version, "HR70  1.40", ""},
      {"firmware_version =   HR70  1.40\t\r\n", version, "HR70  1.40", ""},
      {"status = 1200\t# asks for media\n", status, "1200", ""},
      {"# a comment line\n  # an indented one\n\nstatus = 3000\n", status, "3000", ""},
      {"media = MD5x7 # two letters first\n", media, "MD5x7", ""},
      {"status_sequence = 0, FU1,3000  # three answers\n", sequence, "0;FU1;3000;", ""},
      {"print_pos_adjust = -999\n", position, "-999", ""},
      {"print_pos_adjust = +12\n", position, "12", ""},
      // A '#' right after another character is part of the value.
      {"transcript_file = C:\\jobs\\#1\\calls.tsv\n", transcript, "C:\\jobs\\#1\\calls.tsv", ""},
      {"checksum_override = 0B#D\n", checksum, "0B#D", ""},
      // So a value cannot begin with one.
      {"checksum_override = #BAD\n", checksum, "", ""},

      {"firmware = x\n", {}, nullptr, "scenario:1: unknown key \"firmware\""},
      {"no equals sign\n", {}, nullptr, "scenario:1: expected key = value"},
      {"# the media\n\nmedia = 5x7\n",
       {},
       nullptr,
       "scenario:3: media \"5x7\": needs two letters before the size, as in MD4x6"},
      {"media = MD  # no size\n",
       {},
       nullptr,
       "scenario:1: media \"MD\": needs two letters before the size, as in MD4x6"},
      {"pqty = 12ab\n", {}, nullptr, "scenario:1: pqty \"12ab\": not a whole number"},
      {"counter_a = 1 000\n", {}, nullptr, "scenario:1: counter_a \"1 000\": not a whole number"},
      {"status =   # none\n", {}, nullptr, "scenario:1: status \"\": not a whole number"},
      {"counter_life = 2147483648\n",
       {},
       nullptr,
       "scenario:1: counter_life \"2147483648\": out of range (-2147483648 to 2147483647)"},
      {"restart_ms = -1\n",
       {},
       nullptr,
       "scenario:1: restart_ms \"-1\": out of range (0 to 4294967295)"},
      {"fail_from = 99999999999999999999\n",
       {},
       nullptr,
       "scenario:1: fail_from \"99999999999999999999\": out of range (0 to 9223372036854775807)"},
      {"print_pos_adjust = 1000\n",
       {},
       nullptr,
       "scenario:1: print_pos_adjust \"1000\": out of range (-999 to 999)"},
      {"strict = yes\n", {}, nullptr, "scenario:1: strict \"yes\": not a whole number"},
      {"check_records = 2\n",
       {},
       nullptr,
       "scenario:1: check_records \"2\": out of range (0 to 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scenario s;
    s.initial.firmwareVersion = "before";
    std::string error;
    const bool parsed = ParseScenario(c.text, &s, &error);
    if (c.value != nullptr) {
      ASSERT_TRUE(parsed) << error;
      EXPECT_EQ(c.field(s), c.value);
    } else {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(error, c.error);
      // A scenario that does not parse changes nothing.
      EXPECT_EQ(s.initial.firmwareVersion, "before");
    }
  }
}

// A scenario file: one that cannot be read, and one whose error names it.
TEST(ScenarioFile, FileErrorsNameTheFile) {
  const std::string dir = ::testing::TempDir();
  const std::string bad = dir + "bad.scenario";
  std::ofstream(bad, std::ios::binary) << "serial = HR7075000456\nmedia = 5x7\n";
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir + "missing.scenario", dir + "missing.scenario: cannot be read: No such file"},
      {dir, dir + ": cannot be read: Is a directory"},
      {bad, bad + ":2: media \"5x7\": needs two letters before the size, as in MD4x6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Scenario s;
    std::string error;
    EXPECT_FALSE(LoadScenarioFile(c.path, &s, &error));
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
}

// The README's example scenario is sim/example.scenario, word for word, and
// it loads.
TEST(ScenarioFile, TheDocumentedExampleLoads) {
  const std::string example = std::string(SOURCE_DIR) + "/sim/example.scenario";
  Scenario s;
  std::string error;
  ASSERT_TRUE(LoadScenarioFile(example, &s, &error)) << error;
  EXPECT_EQ(s.initial.firmwareVersion, "HR70  1.20");
  EXPECT_EQ(s.initial.media, "MD5x7");
  EXPECT_EQ(s.restartMs, 1000u);
  EXPECT_TRUE(s.checksumOverride.empty());

  const auto read = [](const std::string& path) {
    std::ostringstream all;
    all << std::ifstream(path, std::ios::binary).rdbuf();
    return all.str();
  };
  // The page that shows it: the README, or one of the pages under docs/.
  const std::filesystem::path source = SOURCE_DIR;
  std::vector<std::filesystem::path> pages = {source / "README.md"};
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "docs", ec)) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  const std::string marker = "<!-- sim/example.scenario";
  std::string readme;
  for (const auto& page : pages) {
    if (std::string text = read(page.string()); text.find(marker) != std::string::npos) {
      readme = std::move(text);
    }
  }
  const auto at = readme.find(marker);
  ASSERT_NE(at, std::string::npos) << "no page shows the example after \"" << marker << "\"";
  // The fenced block after the marker's line.
  const auto open = readme.find("```", at);
  const auto body = readme.find('\n', open) + 1;
  const auto close = readme.find("\n```", body);
  ASSERT_NE(close, std::string::npos);
  EXPECT_EQ(readme.substr(body, close + 1 - body), read(example));
}

TEST_F(EmulatorTest, KeepsItsStateInAFileAcrossRuns) {
  const std::string path = ::testing::TempDir() + "/emulator_state.txt";
  std::remove(path.c_str());
  Scenario s;
  s.stateFile = path;
  s.restartMs = 0;
  Start(s);
  const std::string image = Image("HR70  1.30");
  tkstat::SetDataWrite(t_, port_, Cmd::kFlashProgram, image.data(),
                       static_cast<std::int32_t>(image.size()));
  WriteTable("HR70_300_0130.MTD", std::string("\0\x01\xFFz", 4));
  tkstat::SetValue(t_, port_, Cmd::kCounterPSet, 9, 0);

  Start(s);  // a second run of the tool, a new printer object
  EXPECT_EQ(Text(Cmd::kFirmwareVersion), "HR70  1.30\r");
  EXPECT_EQ(Text(Cmd::kColorVersionRead, TextRule::kWhole), "HR70_300_0130.MTD");
  EXPECT_EQ(Text(Cmd::kColorChecksum), TableChecksum(std::string("\0\x01\xFFz", 4)) + "\r");
  EXPECT_EQ(tkstat::NumberQuery(t_, port_, Cmd::kCounterP), 9);
}

TEST(Transcript, OneEscapedLinePerCall) {
  TranscriptEntry e{1500, u"USB001", 0x22003C, "\x1bPSTATUS", 8, 1, "000000020\r"};
  EXPECT_EQ(TranscriptLine(e), "1500\tUSB001\t0x22003C\t1\t8\t\\x1BPSTATUS\t000000020\\x0D\n");
  e.sent = std::string(100, 'S');
  e.sentLength = 100;
  EXPECT_EQ(TranscriptLine(e),
            "1500\tUSB001\t0x22003C\t1\t100\t" + std::string(64, 'S') + "...\t000000020\\x0D\n");
  // An image's entry keeps only its head, and still says how long it was.
  e.sent = std::string(10, 'S');
  e.sentLength = 1'600'000;
  EXPECT_EQ(TranscriptLine(e), "1500\tUSB001\t0x22003C\t1\t1600000\t" + std::string(10, 'S') +
                                   "...\t000000020\\x0D\n");
}

// A long payload is counted off as it streams in, its head kept; what
// follows it is read as usual.
TEST(FrameReaderStreaming, LongPayloadKeepsItsHead) {
  FrameReader r;
  const std::size_t n = FrameReader::kKeptPayload * 3 + 5;
  const std::string header =
      "\x1bPFW_UPDFLASH_PROGRAM   " + std::to_string(100'000'000 + n).substr(1);
  const auto feed = [&](const std::string& bytes) {
    r.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  };
  feed(header);
  EXPECT_FALSE(r.Next());
  std::string image(n, 'I');
  image[0] = 'S';
  feed(image.substr(0, 1000));
  EXPECT_FALSE(r.Next());
  feed(image.substr(1000) + "\x1bPSTATUS" + std::string(24, ' '));
  const auto f = r.Next();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "FLASH_PROGRAM");
  EXPECT_EQ(f->length, n);
  EXPECT_EQ(f->payload, image.substr(0, FrameReader::kKeptPayload));
  const auto status = r.Next();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->group, "STATUS");
  EXPECT_FALSE(r.Next());
  EXPECT_EQ(r.Pending(), 0u);
}

}  // namespace
}  // namespace sim
