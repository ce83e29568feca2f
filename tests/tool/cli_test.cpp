// tkstat's verbs over the library core and the emulated printer, on the
// virtual clock: their JSON, exit codes, bad input, the update through the
// console window, and the update history.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "history/history.h"
#include "tool_rig.h"

namespace updtool::testing {
namespace {

using json = nlohmann::ordered_json;

class FakeConsole final : public cli::Console {
 public:
  void Out(std::string_view text) override { out += text; }
  void Err(std::string_view text) override { err += text; }
  bool ErrIsConsole() override { return isConsole; }
  std::optional<bool> Confirm(std::string_view question) override {
    questions.emplace_back(question);
    return answer;
  }
  bool TakeInterrupt() override {
    if (!interruptWhen || !interruptWhen()) return false;
    interruptWhen = nullptr;
    return true;
  }

  std::string out, err;
  bool isConsole = false;
  std::optional<bool> answer;  // nothing: no console to ask
  std::vector<std::string> questions;
  std::function<bool()> interruptWhen;  // one interrupt, the first time this holds
};

class FakeGuard final : public cli::MachineGuard {
 public:
  bool Acquire() override {
    ++acquired;
    return free;
  }
  bool free = true;
  int acquired = 0;
};

// The history in memory, written and read as the file would be.
class MemoryHistory final : public cli::HistoryStore {
 public:
  std::string UtcNow() override { return "2026-12-12T10:00:00Z"; }
  void Append(const UpdateRecord& record) override { file += history::HistoryLine(record); }
  std::optional<std::string> ReadAll(std::string*) override {
    if (file.empty()) return std::nullopt;
    return file;
  }
  std::string Location() override { return "/state/hrupdater/history.jsonl"; }
  std::string file;
};

struct Cli {
  explicit Cli(sim::Scenario scenario = {})
      : printer(std::move(scenario), [this] { return clock.now; }),
        api(printer),
        window(console),
        services{spooler, clock, files, api, historyStore, console, guard, window} {
    spooler.printers = {Usable("HR70 Printer", "USB001")};
    WriteFiles(files, SampleFiles{});
    TakeDigests(services.constants, files);
  }
  ~Cli() { ExpectPrinterTookEverything(printer); }

  int Run(std::vector<std::string> args) {
    std::vector<Text> wide;
    for (const std::string& a : args) wide.push_back(history::FromUtf8(a));
    return cli::Run(wide, services);
  }
  json Out() const { return json::parse(console.out); }
  std::size_t Sent() const { return printer.Transcript().size(); }

  VirtualClock clock;
  sim::EmulatedPrinter printer;
  DirectTkStat api;
  FakeSpooler spooler;
  TempFiles files;
  MemoryHistory historyStore;
  FakeConsole console;
  FakeGuard guard;
  cli::ConsoleWindow window;
  cli::Services services;
};

TEST(TkstatVerbs, JsonOfEachVerb) {
  struct Case {
    std::vector<std::string> args;
    const char* pointer;  // a JSON pointer into the document
    json expected;
  };
  const Case cases[] = {
      {{"list", "--json"}, "/printers/0/name", "HR70 Printer"},
      {{"list", "--json"}, "/printers/1/reason", "offline"},
      {{"list", "--json"}, "/printers/1/usable", false},
      {{"status", "--json"}, "/status/name", "TKSTAT_READY"},
      {{"status", "--json"}, "/status/code", 0x10001},
      {{"status", "--json"}, "/printer/port", "USB001"},
      {{"info", "--json"}, "/info/firmware_version", "HR70  1.20"},
      {{"info", "--json"}, "/info/serial_number", "HR7075000123"},
      {{"info", "--json"}, "/info/sensor", "SENSOR OK"},
      {{"info", "--json"}, "/info/media", "4x6"},
      {{"info", "--json"}, "/info/resolution_h", 300},
      {{"info", "--json"}, "/info/free_buffer", 65536},
      {{"counters", "--json"}, "/counters/life", 12345},
      {{"counters", "--json"}, "/counters/m", 300},
      {{"counters", "--json"}, "/counters/p", 400},
      {{"counters", "--json"}, "/counters/media", 700},
      {{"counters", "--json"}, "/counters/media_r", 650},
      {{"history", "--json"}, "/records", json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.pointer);
    Cli t;
    t.spooler.printers.push_back(
        {"Offline", kPrinterAttributeEnableBidi | kPrinterAttributeWorkOffline, "USB002"});
    ASSERT_EQ(t.Run(c.args), cli::kExitOk) << t.console.err;
    const json doc = t.Out();
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["verb"], c.args.front());
    EXPECT_EQ(doc["exit_code"], 0);
    EXPECT_EQ(doc.at(json::json_pointer(c.pointer)), c.expected) << doc.dump(2);
  }
}

TEST(TkstatVerbs, TextsAreValidUtf8WhateverTheyHold) {
  sim::Scenario s;
  s.initial.serial = "SN\xE9\x01\"\\";  // a Latin-1 byte, a control byte, a quote, a backslash
  Cli t(s);
  t.spooler.printers = {Usable("Drucker \xDC", "USB001")};  // Ü in the host's code page
  ASSERT_EQ(t.Run({"info", "--json", "--printer", "Drucker \xC3\x9C"}), cli::kExitOk)
      << t.console.err;
  const json doc = t.Out();
  EXPECT_EQ(doc["printer"]["name"], "Drucker \xC3\x9C");
  EXPECT_EQ(doc["info"]["serial_number"], "SN\xC3\xA9\x01\"\\");
  EXPECT_NE(t.console.out.find("\\u0001"), std::string::npos);
  // A lone surrogate (a name the spooler gave damaged) becomes U+FFFD.
  EXPECT_EQ(history::ToUtf8(u"A\xD800"
                            u"B"),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(history::FromUtf8("\xFF"
                              "a\xC3"),
            u"\xFFFD"
            u"a\xFFFD");
}

TEST(TkstatVerbs, BadInputGetsTheUsageCodeAndSendsNothing) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* reason;  // part of the line on standard error
  };
  const Case cases[] = {
      {{}, cli::kExitUsage, "subcommand"},
      {{"frobnicate"}, cli::kExitUsage, "frobnicate"},
      {{"status", "--colour"}, cli::kExitUsage, "--colour"},
      {{"status", "--printer"}, cli::kExitUsage, "--printer"},
      {{"status", "--printer", "Offline"}, cli::kExitUsage, "not usable: offline"},
      {{"info", "--printer", "Nobody"}, cli::kExitUsage, "no printer named"},
      {{"update", "--printer", "Offline", "--yes"}, cli::kExitUsage, "not usable"},
      {{"update"}, cli::kExitUsage, "no console to ask"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Cli t;
    t.spooler.printers.push_back(
        {"Offline", kPrinterAttributeEnableBidi | kPrinterAttributeWorkOffline, "USB002"});
    EXPECT_EQ(t.Run(c.args), c.code);
    EXPECT_NE(t.console.err.find(c.reason), std::string::npos) << t.console.err;
    EXPECT_EQ(t.console.err.find('\n'), t.console.err.size() - 1) << "one line: " << t.console.err;
    EXPECT_EQ(t.Sent(), 0u);
    EXPECT_TRUE(t.historyStore.file.empty());
  }
}

TEST(TkstatVerbs, PrinterChoiceAndErrors) {
  {  // Several usable printers and no choice: listed, never guessed.
    Cli t;
    t.spooler.printers.push_back(Usable("HR70 Second", "USB002"));
    EXPECT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitUsage);
    EXPECT_EQ(t.Out()["printers"].size(), 2u);
    EXPECT_NE(t.console.err.find("HR70 Second\tUSB002\tusable"), std::string::npos);
    EXPECT_EQ(t.Sent(), 0u);
    // Named, it is used.
    t.console.out.clear();
    EXPECT_EQ(t.Run({"status", "--printer", "HR70 Second", "--json"}), cli::kExitOk);
    EXPECT_EQ(t.Out()["printer"]["port"], "USB002");
  }
  {  // No usable printer.
    Cli t;
    t.spooler.printers = {{"Laser", 0, "LPT1:"}};
    EXPECT_EQ(t.Run({"info", "--json"}), cli::kExitNoPrinter);
    EXPECT_EQ(t.Out()["printers"][0]["reason"], "no bidirectional support");
  }
  {  // A printer that does not answer.
    sim::Scenario s;
    s.failFrom = 1;
    Cli t(s);
    EXPECT_EQ(t.Run({"counters", "--json"}), cli::kExitPrinterError);
    EXPECT_EQ(t.Out()["status"]["name"], "TKSTAT_FAILURE");
    EXPECT_EQ(t.Out().count("counters"), 0u);
  }
}

TEST(TkstatUpdate, HealthyUpdateThenAlreadyCurrent) {
  Cli t;
  t.clock.now = 5000;
  ASSERT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitOk) << t.console.err;
  json doc = t.Out();
  EXPECT_EQ(doc["result"], "done");
  EXPECT_EQ(doc["update"]["firmware"]["before"], "HR70  1.20");
  EXPECT_EQ(doc["update"]["firmware"]["after"], "HR70  1.30");
  EXPECT_EQ(doc["update"]["serial_number"], "HR7075000123");
  EXPECT_EQ(doc["update"]["tables"][1]["checksum"], "8D66");
  EXPECT_EQ(doc["update"]["steps"].size(), 7u);
  EXPECT_GT(doc["update"]["duration_s"].get<double>(), 6.0);
  EXPECT_EQ(doc["message"], "** Compleat **     Push END button.");
  // Progress went to standard error, a line each, in order.
  const std::string& err = t.console.err;
  const auto at = [&](const char* s) { return err.find(s); };
  EXPECT_LT(at("step: Transmitting data is prepared."), at("progress 20%"));
  EXPECT_LT(at("progress 20%"), at("step: The printer changes to the rewrite mode."));
  EXPECT_LT(at("step: MTD data is transmitted and written."), at("progress 100%"));
  EXPECT_NE(at("** Compleat ** Push END button."), std::string::npos);
  EXPECT_EQ(t.guard.acquired, 1);

  // The history holds the update; a second run finds nothing to do and
  // adds no line (START never ran).
  const auto h = history::ReadHistory(t.historyStore.file);
  ASSERT_EQ(h.records.size(), 1u);
  EXPECT_EQ(h.records[0]["program"], "tkstat");
  EXPECT_EQ(h.records[0]["result"], "done");
  EXPECT_EQ(h.records[0]["time"], "2026-12-12T10:00:00Z");
  t.console.out.clear();
  EXPECT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitOk);
  EXPECT_EQ(t.Out()["result"], "current");
  EXPECT_EQ(history::ReadHistory(t.historyStore.file).records.size(), 1u);
}

TEST(TkstatUpdate, FailuresHaveTheirCodeAndNameTheStep) {
  struct Case {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    int code;
    json failedStep;
    const char* result;
  };
  const Case cases[] = {
      {"missing colour data", [](sim::Scenario&) {}, cli::kExitDataFileError, "data_files",
       "data_file_error"},
      {"refused image", [](sim::Scenario& s) { s.failCommand = "FLASH_PROGRAM"; },
       cli::kExitUpdateFailed, "firmware_transmit", "stopped"},
      {"wrong checksum", [](sim::Scenario& s) { s.checksumOverride = "0000"; },
       cli::kExitUpdateFailed, "color_table_1", "stopped"},
      {"printer in error", [](sim::Scenario& s) { s.initial.idleStatus = 2000; },
       cli::kExitPrinterError, nullptr, "printer_error"},
      {"another update running", [](sim::Scenario&) {}, cli::kExitBusy, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    c.scenario(s);
    Cli t(s);
    if (c.code == cli::kExitDataFileError) {
      std::filesystem::remove(Narrow(t.files.ToolDirectory()) + "/HR70_600_0130.MTD");
    }
    if (c.code == cli::kExitBusy) t.guard.free = false;
    EXPECT_EQ(t.Run({"update", "--yes", "--json"}), c.code) << t.console.err;
    const json doc = t.Out();
    EXPECT_EQ(doc["exit_code"], c.code);
    EXPECT_EQ(doc["failed_step"], c.failedStep) << doc.dump(2);
    if (c.result != nullptr) {
      EXPECT_EQ(doc["result"], c.result);
    }
    // A stopped update is in the history, with the step that failed.
    const auto h = history::ReadHistory(t.historyStore.file);
    if (!c.failedStep.is_null()) {
      ASSERT_EQ(h.records.size(), 1u);
      EXPECT_EQ(h.records[0]["failed_step"], c.failedStep);
      EXPECT_EQ(h.records[0]["result"], "stopped");
    } else {
      EXPECT_TRUE(h.records.empty());
    }
  }
}

TEST(TkstatUpdate, RefusalsHaveTheirCodesAndWriteNothing) {
  struct Case {
    const char* name;
    const char* version;
    std::vector<std::string> args;
    std::function<void(Cli&)> files;
    int code;
    const char* result;
    const char* detail;  // of the failed step, when there is one
  };
  const auto damageImage = [](Cli& t) {
    std::string image = SampleFiles().firmware;
    const std::size_t line3 = image.find("\nS1", image.find("\nS1") + 1) + 1;
    image[line3 + 10] = image[line3 + 10] == '0' ? '1' : '0';
    t.files.Write("HR70_0130.S", image);
  };
  const auto otherTable = [](Cli& t) { t.files.Write("HR70_300_0130.MTD", SampleFiles().mtd600); };
  const Case cases[] = {
      {"another model", "HR30  1.05", {}, {}, cli::kExitWrongModel, "wrong_model", nullptr},
      {"newer", "HR70  1.40", {}, {}, cli::kExitNewer, "newer", nullptr},
      {"damaged image",
       "HR70  1.20",
       {},
       damageImage,
       cli::kExitDataFileError,
       "data_file_error",
       "HR70_0130.S: line 3: wrong checksum"},
      {"not the release's table",
       "HR70  1.20",
       {},
       otherTable,
       cli::kExitDataFileError,
       "data_file_error",
       "HR70_300_0130.MTD is not the file of release HR70  1.30."},
      {"newer, allowed", "HR70  1.40", {"--allow-older"}, {}, cli::kExitOk, "done", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    s.initial.firmwareVersion = c.version;
    Cli t(s);
    if (c.files) c.files(t);
    std::vector<std::string> args = {"update", "--yes", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(t.Run(args), c.code) << t.console.err;
    const json doc = t.Out();
    EXPECT_EQ(doc["result"], c.result);
    const auto h = history::ReadHistory(t.historyStore.file);
    if (c.code == cli::kExitOk) {
      EXPECT_EQ(t.printer.State().firmwareVersion, "HR70  1.30");
      ASSERT_EQ(h.records.size(), 1u);
      EXPECT_EQ(h.records[0]["downgrade"], true);
      EXPECT_EQ(doc["update"]["downgrade"], true);
      continue;
    }
    EXPECT_EQ(t.printer.State().firmwareVersion, c.version);
    EXPECT_TRUE(t.printer.State().tables.empty());
    EXPECT_NE(t.console.err.find("tkstat: "), std::string::npos);
    if (c.detail != nullptr) {
      EXPECT_EQ(doc["failed_step"], "data_files");
      EXPECT_EQ(doc["update"]["steps"][0]["detail"], c.detail);
      ASSERT_EQ(h.records.size(), 1u);  // START ran, and stopped at the files
    } else {
      // Refused at start-up: nothing was attempted, nothing is recorded.
      EXPECT_EQ(doc["failed_step"], nullptr);
      EXPECT_EQ(doc["update"], nullptr);
      EXPECT_TRUE(h.records.empty());
    }
  }
}

TEST(TkstatUpdate, ConsoleBarAndInterrupts) {
  {  // On a console: a bar redrawn in place; an interrupt while the printer is
     // being written to is refused and the update finishes.
    Cli t;
    t.console.isConsole = true;
    t.console.answer = true;
    t.console.interruptWhen = [&] { return t.window.progress() == 30; };
    ASSERT_EQ(t.Run({"update"}), cli::kExitOk) << t.console.err;
    EXPECT_EQ(t.console.questions.size(), 1u);
    EXPECT_NE(t.console.err.find("\r[###########################...]  90%  MTD data"),
              std::string::npos);
    EXPECT_NE(t.console.err.find("cannot stop safely now"), std::string::npos);
    EXPECT_NE(t.console.out.find("Update done: HR70  1.30"), std::string::npos);
  }
  {  // The printer does not come back after the flash: while the message says
     // so, END is enabled and an interrupt ends the update there.
    sim::Scenario s;
    s.restartMs = 3'600'000;
    Cli t(s);
    t.console.interruptWhen = [&] { return t.window.enabled(Element::Command2); };
    EXPECT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitInterrupted) << t.console.err;
    EXPECT_EQ(t.Out()["result"], "ended");
    const auto h = history::ReadHistory(t.historyStore.file);
    ASSERT_EQ(h.records.size(), 1u);
    EXPECT_EQ(h.records[0]["result"], "ended");
    EXPECT_EQ(h.records[0]["firmware"]["after"], nullptr);
  }
  {  // The user says no: nothing is sent.
    Cli t;
    t.console.answer = false;
    EXPECT_EQ(t.Run({"update"}), cli::kExitUsage);
    EXPECT_EQ(t.Sent(), 0u);
  }
}

TEST(TkstatHistory, ReadBackSkipsADamagedLine) {
  Cli t;
  ASSERT_EQ(t.Run({"update", "--yes"}), cli::kExitOk);
  // A line cut short by a crash, between two whole ones.
  const std::string whole = t.historyStore.file;
  t.historyStore.file = whole + whole.substr(0, whole.size() / 2) + "\n" + whole;
  t.console.out.clear();
  EXPECT_EQ(t.Run({"history", "--json"}), cli::kExitOk);
  const json doc = t.Out();
  EXPECT_EQ(doc["records"].size(), 2u);
  EXPECT_EQ(doc["damaged_lines"], json::array({2}));
  EXPECT_NE(t.console.err.find("line 2 of the history is damaged"), std::string::npos);
  t.console.out.clear();
  EXPECT_EQ(t.Run({"history"}), cli::kExitOk);
  EXPECT_NE(t.console.out.find("tkstat  HR70 Printer (USB001)  serial HR7075000123  HR70  1.20 -> "
                               "HR70  1.30  done"),
            std::string::npos)
      << t.console.out;
}

}  // namespace
}  // namespace updtool::testing
