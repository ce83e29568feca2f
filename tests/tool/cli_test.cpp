// tkstat's verbs over the library core and the emulated printer, on the
// virtual clock: their JSON, exit codes, bad input, the update through the
// console window, and the update history.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "history/history.h"
#include "memory_history.h"
#include "messages.h"
#include "recording_event_log.h"
#include "state/bound_tkstat.h"
#include "tool_rig.h"

namespace updtool::testing {
namespace {

using json = nlohmann::ordered_json;

class FakeConsole final : public Console {
 public:
  // Appends rather than replaces, so `out` and `err` gather everything across several Run calls on
  // one fixture; tests clear `out` between runs before parsing it again.
  void Out(std::string_view text) override { out += text; }
  void Err(std::string_view text) override { err += text; }
  bool ErrIsConsole() override { return isConsole; }
  // Records every question asked. An unset `answer` makes this return nothing, which stands for no
  // console to ask; the plain "update" case at 763 relies on that to get "no console to ask".
  std::optional<bool> Confirm(std::string_view question) override {
    questions.emplace_back(question);
    return answer;
  }
  bool TakeInterrupt() override {
    // The condition is checked again on every poll, so it can watch state that changes as the
    // update runs, such as the window's progress or whether END is enabled.
    if (!interruptWhen || !interruptWhen()) return false;
    // Cleared once it fires, so a test gets exactly one interrupt; every later poll returns false
    // even while the condition still holds.
    interruptWhen = nullptr;
    return true;
  }

  std::string out, err;
  bool isConsole = false;
  std::optional<bool> answer;  // nothing: no console to ask
  std::vector<std::string> questions;
  std::function<bool()> interruptWhen;  // one interrupt, the first time this holds
};

// A guard whose Acquire always answers `free`, counting each attempt, so a test can make "another
// update running" happen and check whether a verb took the guard at all.
class FakeGuard final : public UpdateGuard {
 public:
  bool Acquire() override {
    ++acquired;
    return free;
  }
  bool free = true;
  int acquired = 0;
};

// Joins the emulated printer, which runs on the virtual clock, the library core over that printer,
// a fake spooler, temporary data files, an in-memory history, a recording event log and the fake
// console and guard into one Platform for cli::Run. Members are built in declaration order, so
// each one must stay below what it is built from: the clock before the printer, the printer before
// `api`, the console before `window`, and all of them before `platform`.
struct Cli {
  explicit Cli(sim::Scenario scenario = {})
      : printer(std::move(scenario), [this] { return clock.now; }),
        api(printer),
        window(console),
        platform{spooler, files, clock, api, guard, historyStore, window, events, &console} {
    // One usable printer by default. Tests add further printers with push_back or replace the
    // whole list.
    spooler.printers = {Usable("HR70 Printer", "USB001")};
    WriteFiles(files, SampleFiles{});
    // Records the sample files' digests in `constants`. A test that rewrites a file and still
    // expects it accepted takes the digests again afterwards, as the HR30 test at 1159 does.
    TakeDigests(constants, files);
  }
  ~Cli() { ExpectPrinterTookEverything(printer); }

  int Run(std::vector<std::string> args) {
    std::vector<Text> wide;
    // The arguments are given in UTF-8 and widened here, so the UTF-8 handling of names is part of
    // what each call exercises.
    for (const std::string& a : args) wide.push_back(FromUtf8(a));
    // Only the output this run adds is kept as a document, because console.out still holds the
    // text of earlier runs on this fixture.
    const std::size_t before = console.out.size();
    const int code = cli::Run(wide, platform, window, constants);
    KeepDocument(console.out.substr(before));
    return code;
  }
  // Every document a test makes is kept for the schema's check
  // (tests/json), one file each.
  static void KeepDocument(const std::string& out) {
    // Text output and empty output are skipped. Only a JSON object, which begins with '{', is
    // stored for the schema check.
    if (out.empty() || out.front() != '{') return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The counter is static, so numbering continues across every test in the process. Each
    // document gets its own file, for example "TkstatVerbs.JsonOfEachVerb-3.json" for the third
    // one kept, and no file overwrites another.
    static int kept = 0;
    const std::filesystem::path folder(JSON_DOCS_DIR);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (std::string(test->test_suite_name()) + "." + test->name() + "-" +
                            std::to_string(++kept) + ".json"))
        << out;
  }
  // Parses the whole of console.out. A second run on the same fixture therefore needs `out`
  // cleared first, or the text would hold two documents and fail to parse.
  json Out() const { return json::parse(console.out); }
  // Counts what reached the printer's transcript. Zero is how the tests prove that a refusal sent
  // nothing at all.
  std::size_t Sent() const { return printer.Transcript().size(); }

  VirtualClock clock;
  sim::EmulatedPrinter printer;
  DirectTkStat api;
  FakeSpooler spooler;
  TempFiles files;
  MemoryHistory historyStore;
  RecordingEventLog events;
  FakeConsole console;
  FakeGuard guard;
  ConsoleWindow window;
  Platform platform;
  ToolConstants constants;
};

TEST(TkstatVerbs, JsonOfEachVerb) {
  struct Case {
    std::vector<std::string> args;
    const char* pointer;  // a JSON pointer into the document
    json expected;
  };
  // Each case runs in a fresh fixture with a second, offline printer added at 724. That makes
  // index 1 of "list" the offline printer and leaves the HR70 as the only usable one.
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
    // A JSON pointer such as "/printers/1/reason" walks the document by key and by index. Here it
    // selects the second printer's reason.
    EXPECT_EQ(doc.at(json::json_pointer(c.pointer)), c.expected) << doc.dump(2);
  }
}

TEST(TkstatVerbs, TextsAreValidUtf8WhateverTheyHold) {
  sim::Scenario s;
  s.initial.serial = "SN\xE9\x01\"\\";  // a Latin-1 byte, a control byte, a quote, a backslash
  Cli t(s);
  t.spooler.printers = {Usable("Drucker \xDC", "USB001")};  // Ü in the host's code page
  // The name is given on the command line in UTF-8 and must still find the printer whose spooler
  // name carries the single byte DC. The document then gives that name back in UTF-8.
  ASSERT_EQ(t.Run({"info", "--json", "--printer", "Drucker \xC3\x9C"}), cli::kExitOk)
      << t.console.err;
  const json doc = t.Out();
  EXPECT_EQ(doc["printer"]["name"], "Drucker \xC3\x9C");
  EXPECT_EQ(doc["info"]["serial_number"], "SN\xC3\xA9\x01\"\\");
  EXPECT_NE(t.console.out.find("\\u0001"), std::string::npos);
  // A lone surrogate (a name the spooler gave damaged) becomes U+FFFD.
  EXPECT_EQ(ToUtf8(u"A\xD800"
                   u"B"),
            "A\xEF\xBF\xBD"
            "B");
  // FF is never valid in UTF-8, and C3 at the very end is a lead byte with nothing after it. Each
  // becomes one U+FFFD, and the 'a' between them is kept.
  EXPECT_EQ(FromUtf8("\xFF"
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
  // Every case is refused before any printer is contacted. The unusable "Offline" printer comes
  // from the push at 776, and a plain "update" fails only because the fake console has no answer
  // to give.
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
    // The first newline must be the last character of the text, so standard error holds exactly
    // one line, and that line is terminated.
    EXPECT_EQ(t.console.err.find('\n'), t.console.err.size() - 1) << "one line: " << t.console.err;
    EXPECT_EQ(t.Sent(), 0u);
    // A usage error must not touch the history either, not even with an empty record.
    EXPECT_TRUE(t.historyStore.file.empty());
  }
}

TEST(TkstatVerbs, UsageErrorsStillGiveTheDocument) {
  struct Case {
    std::vector<std::string> args;
    json verb;
  };
  // The verb is reported whenever one was recognised, even after a bad option, as in "--bogus
  // status". Input with no known verb, such as "--json" alone or "frobnicate", gives a null verb.
  const Case cases[] = {
      {{"--json"}, nullptr},
      {{"--json", "--bogus"}, nullptr},
      {{"--bogus", "status", "--json"}, "status"},
      {{"status", "--json", "--bogus"}, "status"},
      {{"status", "--bogus", "--json"}, "status"},
      {{"info", "--json", "stray"}, "info"},
      {{"counters", "--json", "--printer"}, "counters"},
      {{"status", "--printer", "--json"}, "status"},
      {{"status", "--json", "--printer", "A", "--printer", "B"}, "status"},
      {{"list", "--json", "--printer", "A"}, "list"},
      {{"update", "--json", "--yes=maybe"}, "update"},
      {{"check", "--json", "--allow-older"}, "check"},
      {{"frobnicate", "--json"}, nullptr},
      {{"history", "--json=true", "--bogus"}, "history"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Cli t;
    EXPECT_EQ(t.Run(c.args), cli::kExitUsage);
    ASSERT_FALSE(t.console.out.empty());
    const json doc = t.Out();
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["verb"], c.verb);
    EXPECT_EQ(doc["result"], "usage_error");
    EXPECT_EQ(doc["exit_code"], cli::kExitUsage);
    // Even a usage error carries a non-empty error text inside the document.
    EXPECT_FALSE(doc["error"].get<std::string>().empty());
    EXPECT_EQ(t.Sent(), 0u);
  }
  // Without --json, standard output stays empty.
  Cli t;
  // The same bad option without --json goes only to standard error.
  EXPECT_EQ(t.Run({"status", "--bogus"}), cli::kExitUsage);
  EXPECT_TRUE(t.console.out.empty()) << t.console.out;
}

// Options stand where users put them: --json before the verb as after it,
// and an option tkstat does not know is named, with a verb or without.
TEST(TkstatVerbs, OptionsWhereUsersPutThem) {
  Cli before;
  EXPECT_EQ(before.Run({"--json", "status"}), cli::kExitOk) << before.console.err;
  Cli after;
  EXPECT_EQ(after.Run({"status", "--json"}), cli::kExitOk);
  // Placing --json before the verb or after it makes no difference to the document, which must
  // come out identical either way.
  EXPECT_EQ(before.Out(), after.Out());
  EXPECT_EQ(before.Out()["result"], "ok");

  // The unknown option is named on standard error wherever it stands: alone, before the verb,
  // after the verb, or next to --json.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                               {"--bogus", "status"},
                                               {"status", "--bogus"},
                                               {"--json", "--bogus"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Cli t;
    EXPECT_EQ(t.Run(args), cli::kExitUsage);
    EXPECT_NE(t.console.err.find("--bogus"), std::string::npos) << t.console.err;
  }

  // Help is text, and comes in a document when --json asks for one.
  Cli help;
  // --help counts as success, not a usage error. With --json the help text comes wrapped in a
  // document whose result is "help".
  EXPECT_EQ(help.Run({"update", "--json", "--help"}), cli::kExitOk);
  const json doc = help.Out();
  EXPECT_EQ(doc["result"], "help");
  EXPECT_EQ(doc["verb"], "update");
  EXPECT_NE(doc["help"].get<std::string>().find("--allow-older"), std::string::npos);
}

TEST(TkstatCheck, FindingsHaveTheirCodesAndLines) {
  struct Case {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    bool updated;  // the printer holds this release's firmware and tables
    int code;
    const char* line;  // standard output without --json
    json finding;
  };
  // Only the "current" and "newer" findings print a line without --json; the others print nothing
  // on standard output. A null finding marks the cases where the printer could not be judged, and
  // the document then carries an error instead.
  const Case cases[] = {
      {"current", [](sim::Scenario&) {}, true, cli::kExitOk,
       "current: HR70  1.30, HR70_600_0130.MTD 8D66\n", "current"},
      {"firmware due", [](sim::Scenario&) {}, false, cli::kExitUpdateDue, "", "update_due"},
      {"tables due", [](sim::Scenario& s) { s.initial.firmwareVersion = "HR70  1.30"; }, false,
       cli::kExitUpdateDue, "", "color_data_due"},
      {"tables read back wrong", [](sim::Scenario& s) { s.checksumOverride = "0BAD"; }, true,
       cli::kExitUpdateDue, "", "color_data_due"},
      {"newer", [](sim::Scenario& s) { s.initial.firmwareVersion = "HR70  1.40"; }, false,
       cli::kExitOk, "newer: HR70  1.40\n", "newer"},
      {"another model", [](sim::Scenario& s) { s.initial.firmwareVersion = "HR30  1.05"; }, false,
       cli::kExitWrongModel, "", "wrong_model"},
      {"printer error", [](sim::Scenario& s) { s.initial.idleStatus = 2000; }, false,
       cli::kExitPrinterError, "", nullptr},
      {"no answer", [](sim::Scenario& s) { s.failFrom = 1; }, false, cli::kExitPrinterError, "",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    c.scenario(s);
    if (c.updated) {
      // The printer as a whole update leaves it.
      s.initial.firmwareVersion = "HR70  1.30";
      s.initial.tables = {{"HR70_300_0130.MTD", SampleFiles().mtd300},
                          {"HR70_600_0130.MTD", SampleFiles().mtd600}};
      s.initial.currentTable = "HR70_600_0130.MTD";
    }
    Cli t(s);
    // A snapshot taken before both runs, so the checks at 907–910 can prove that check only reads
    // the printer.
    const sim::PrinterState before = t.printer.State();
    EXPECT_EQ(t.Run({"check"}), c.code) << t.console.err;
    EXPECT_EQ(t.console.out, c.line);
    // Emptied so that Out at 898 parses only the --json run's document.
    t.console.out.clear();
    EXPECT_EQ(t.Run({"check", "--json"}), c.code);
    const json doc = t.Out();
    EXPECT_EQ(doc["verb"], "check");
    EXPECT_EQ(doc["exit_code"], c.code);
    if (c.finding.is_null()) {
      EXPECT_FALSE(doc["error"].is_null());
    } else {
      EXPECT_EQ(doc["check"]["finding"], c.finding) << doc.dump(2);
    }
    // Nothing was written, nothing recorded, the guard not taken.
    EXPECT_EQ(t.printer.State().firmwareVersion, before.firmwareVersion);
    EXPECT_EQ(t.printer.State().tables, before.tables);
    EXPECT_TRUE(t.historyStore.file.empty());
    EXPECT_EQ(t.guard.acquired, 0);
  }
}

TEST(TkstatCheck, NoPrinterOrNoChoice) {
  {
    Cli t;
    // Port LPT1: with no attributes means no bidirectional support, so no printer is usable and
    // the exit code is kExitNoPrinter.
    t.spooler.printers = {{"Laser", 0, "LPT1:"}};
    EXPECT_EQ(t.Run({"check"}), cli::kExitNoPrinter);
    EXPECT_TRUE(t.console.out.empty());
  }
  {
    Cli t;
    t.spooler.printers.push_back(Usable("HR70 Second", "USB002"));
    // Two usable printers and no --printer: check refuses to guess and stops with the usage code.
    // Naming one at 926 then finds its firmware due.
    EXPECT_EQ(t.Run({"check"}), cli::kExitUsage);
    EXPECT_TRUE(t.console.out.empty());
    EXPECT_EQ(t.Run({"check", "--printer", "HR70 Second"}), cli::kExitUpdateDue);
  }
}

TEST(TkstatVerbs, PrinterChoiceAndErrors) {
  {  // Several usable printers and no choice: listed, never guessed.
    Cli t;
    t.spooler.printers.push_back(Usable("HR70 Second", "USB002"));
    EXPECT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitUsage);
    EXPECT_EQ(t.Out()["printers"].size(), 2u);
    // The candidates are listed on standard error one per line, as name, port and state separated
    // by tabs.
    EXPECT_NE(t.console.err.find("HR70 Second\tUSB002\tusable"), std::string::npos);
    EXPECT_EQ(t.Sent(), 0u);
    // Named, it is used.
    t.console.out.clear();
    EXPECT_EQ(t.Run({"status", "--printer", "HR70 Second", "--json"}), cli::kExitOk);
    EXPECT_EQ(t.Out()["printer"]["port"], "USB002");
  }
  {  // A port name longer than the library's port table holds (a WSD port)
     // would fail every verb: not usable, by the library's limit.
    Cli t;
    const std::string wsd = "WSD-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    // The WSD port name is longer than the library's limit and 19 units is still accepted, so of
    // these two printers only the second is usable.
    t.spooler.printers = {Usable("HR70 WSD", wsd), Usable("HR70 Limit", std::string(19, 'P'))};
    EXPECT_EQ(t.Run({"list", "--json"}), cli::kExitOk);
    const json doc = t.Out();
    EXPECT_EQ(doc["printers"][0]["usable"], false);
    EXPECT_EQ(doc["printers"][0]["reason"], "port name too long");
    EXPECT_EQ(doc["printers"][0]["port"], wsd);
    EXPECT_EQ(doc["printers"][1]["usable"], true);
    t.console.out.clear();
    EXPECT_EQ(t.Run({"list"}), cli::kExitOk);
    EXPECT_NE(t.console.out.find("HR70 WSD\t" + wsd + "\tnot usable: port name too long"),
              std::string::npos);
    // The one at the limit is the one chosen.
    EXPECT_EQ(t.Run({"status"}), cli::kExitOk);
    // Naming an unusable printer explicitly is a usage error, just as it is for an offline one.
    EXPECT_EQ(t.Run({"status", "--printer", "HR70 WSD"}), cli::kExitUsage);
  }
  {  // No usable printer.
    Cli t;
    t.spooler.printers = {{"Laser", 0, "LPT1:"}};
    EXPECT_EQ(t.Run({"info", "--json"}), cli::kExitNoPrinter);
    EXPECT_EQ(t.Out()["printers"][0]["reason"], "no bidirectional support");
  }
  {  // A printer that does not answer.
    sim::Scenario s;
    // From the first exchange on, the printer does not answer. status still exits with its own
    // code and reports TKSTAT_FAILURE, but the document gets no counters key.
    s.failFrom = 1;
    Cli t(s);
    EXPECT_EQ(t.Run({"counters", "--json"}), cli::kExitPrinterError);
    EXPECT_EQ(t.Out()["status"]["name"], "TKSTAT_FAILURE");
    EXPECT_EQ(t.Out().count("counters"), 0u);
  }
}

// The library will not load: the message says which file is missing.
TEST(TkstatVerbs, LibraryThatWillNotLoadNamesTheMissingFile) {
  // A loader that never loads anything. MissingFile names the file the test set, or the library
  // itself when that is empty, so both error texts in the cases can be produced.
  struct NoLibrary final : ModuleLoader {
    std::string missing;
    ModuleHandle Load(const char*) override { return nullptr; }
    EntryAddress Find(ModuleHandle, const char*) override { return nullptr; }
    std::string MissingFile(const char* fileName) override {
      return missing.empty() ? fileName : missing;
    }
  };
  struct Case {
    const char* missing;
    const char* error;
  };
  const Case cases[] = {
      {"", "Cannot load the library tkstat.dll"},
      {"TKMON.DLL",
       "Cannot load the library tkstat.dll: it needs TKMON.DLL, which is missing or cannot be "
       "loaded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Cli t;
    NoLibrary loader;
    loader.missing = c.missing;
    BoundTkStat bound(loader);
    // The same fakes as the fixture, but with the library bound through this loader in place of
    // the direct core. This cli::Run overload takes no constants.
    Platform withBound{t.spooler,      t.files,  t.clock,  bound,     t.guard,
                       t.historyStore, t.window, t.events, &t.console};
    // A verb of its own, and the update, whose start-up ends the program.
    for (const std::vector<Text>& args : {std::vector<Text>{u"status", u"--json"},
                                          std::vector<Text>{u"update", u"--yes", u"--json"}}) {
      SCOPED_TRACE(Narrow(args.front()));
      t.console.out.clear();
      EXPECT_EQ(cli::Run(args, withBound, t.window), cli::kExitLibraryError);
      EXPECT_EQ(t.Out()["error"], c.error);
    }
  }
}

// Start-up ends the program before START: the update's result says why.
TEST(TkstatUpdate, StartUpThatEndsTheProgram) {
  // The printer is there when tkstat chooses it and gone when start-up
  // looks: the no-printer box is answered Abort.
  struct Vanishing final : SpoolerWrapper {
    using SpoolerWrapper::SpoolerWrapper;
    // Only the first call passes through to the real spooler. Every later one finds no devices, so
    // the printer exists while tkstat chooses it and is gone when start-up looks again.
    std::vector<Text> DeviceNames() override {
      return calls++ == 0 ? target().DeviceNames() : std::vector<Text>{};
    }
    int calls = 0;
  };
  struct Case {
    const char* name;
    bool vanish;
    int code;
    const char* result;
    const char* error;
  };
  const Case cases[] = {
      {"the library refuses the port", false, cli::kExitPrinterError, "printer_error",
       "the library could not register the port"},
      {"the printer is gone", true, cli::kExitNoPrinter, "no_printer", "no usable printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cli t;
    FakeTkStat refusing;
    // Every RnInitialize call on this fake returns -1, which the update reports as the library
    // being unable to register the port.
    refusing.Default("RnInitialize", {-1, ""});
    Vanishing spooler(t.spooler);
    // Each case changes one thing only: the vanishing spooler with the working core, or the usual
    // spooler with the refusing core.
    Platform platform{c.vanish ? static_cast<Spooler&>(spooler) : t.spooler,
                      t.files,
                      t.clock,
                      c.vanish ? static_cast<TkStatApi&>(t.api) : refusing,
                      t.guard,
                      t.historyStore,
                      t.window,
                      t.events,
                      &t.console};
    EXPECT_EQ(cli::Run({u"update", u"--yes", u"--json"}, platform, t.window, t.constants), c.code);
    const json doc = t.Out();
    EXPECT_EQ(doc["result"], c.result);
    EXPECT_EQ(doc["error"], c.error);
    // The update ended before START, so the document has no update section, and the check at 1060
    // shows nothing was sent.
    EXPECT_EQ(doc["update"], nullptr);
    EXPECT_EQ(t.Sent(), 0u);
  }
}

TEST(TkstatUpdate, HealthyUpdateThenAlreadyCurrent) {
  Cli t;
  // Sets the virtual clock's starting time, from which the history record's time is taken.
  t.clock.now = 5000;
  ASSERT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitOk) << t.console.err;
  json doc = t.Out();
  EXPECT_EQ(doc["result"], "done");
  EXPECT_EQ(doc["update"]["firmware"]["before"], "HR70  1.20");
  EXPECT_EQ(doc["update"]["firmware"]["after"], "HR70  1.30");
  EXPECT_EQ(doc["update"]["serial_number"], "HR7075000123");
  EXPECT_EQ(doc["update"]["tables"][1]["checksum"], "8D66");
  EXPECT_EQ(doc["update"]["steps"].size(), 7u);
  // The duration is measured on the virtual clock, so it reflects the emulated printer's waits and
  // not how fast the test runs.
  EXPECT_GT(doc["update"]["duration_s"].get<double>(), 6.0);
  EXPECT_EQ(doc["message"], std::string(kComplete.Utf8()));
  // Progress went to standard error, a line each, in order.
  const std::string& err = t.console.err;
  // Each position is the first occurrence of a text on standard error, so comparing positions
  // shows the order in which the lines were written.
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
  // The second run finds the printer current. Because START never runs, no second history record
  // is written.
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
  // A failed_step of null marks refusals that happen before START. Those write no history record;
  // every case that names a step writes exactly one record, with result "stopped".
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
      // Removes only the 600 table from the tool's folder, so the update begins and then stops at
      // the data-file step.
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

// A tool built for the HR30 whose carry-over fails: the firmware and both
// tables are in, but the update is not done, and tkstat says what to do.
TEST(TkstatUpdate, PrintPositionNotCarriedStopsAtItsStep) {
  sim::Scenario s;
  s.initial.firmwareVersion = "HR30  1.01";
  s.initial.printPosAdjust = 12;
  // Only the print-position command fails, so the firmware and tables still go in and the update
  // stops at the last step.
  s.failCommand = "PRINT_POS_ADJUST";
  Cli t(s);
  t.constants.targetModel = u"HR30";
  t.constants.firmwareVersion = u"HR30  1.30";
  SampleFiles f;
  f.firmware = FirmwareImage("HR30  1.30", 2000);
  WriteFiles(t.files, f);
  // The image is rebuilt for the HR30 release and its digests are taken again; otherwise the tool
  // would refuse the files before the step under test was reached.
  TakeDigests(t.constants, t.files);

  EXPECT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitUpdateFailed) << t.console.err;
  const json doc = t.Out();
  EXPECT_EQ(doc["result"], "stopped");
  EXPECT_EQ(doc["failed_step"], "print_position");
  EXPECT_EQ(doc["print_position"], "not carried: the stored adjustment could not be read");
  EXPECT_EQ(doc["update"]["print_position"], doc["print_position"]);
  EXPECT_EQ(doc["update"]["firmware"]["after"], "HR30  1.30");
  EXPECT_EQ(doc["message"], kPrintPositionError.Utf8());
  EXPECT_NE(doc["error"].get<std::string>().find("set it by hand"), std::string::npos);
  // The printer keeps the adjustment it had, since the carry-over never wrote it.
  EXPECT_EQ(t.printer.State().printPosAdjust, 12);
  const auto h = history::ReadHistory(t.historyStore.file);
  ASSERT_EQ(h.records.size(), 1u);
  EXPECT_EQ(h.records[0]["print_position"], doc["print_position"]);
  EXPECT_EQ(h.records[0]["failed_step"], "print_position");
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
  // Stores the 600 table's contents under the 300 table's name, so the file does not match the
  // release.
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
    // Extra options from the case, such as --allow-older, are added after the fixed "update --yes
    // --json".
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(t.Run(args), c.code) << t.console.err;
    const json doc = t.Out();
    EXPECT_EQ(doc["result"], c.result);
    const auto h = history::ReadHistory(t.historyStore.file);
    // Only "newer, allowed" succeeds. It writes the release firmware over a newer one and marks
    // both the history record and the document as a downgrade.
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
      // The data-file refusals happen after START, so exactly one history record exists, stopped
      // at the data_files step.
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
    // The interrupt arrives at 30% progress, while the printer is being written. The update
    // refuses it on standard error and carries on to completion.
    t.console.interruptWhen = [&] { return t.window.progress() == 30; };
    ASSERT_EQ(t.Run({"update"}), cli::kExitOk) << t.console.err;
    EXPECT_EQ(t.console.questions.size(), 1u);
    // On a console the bar is redrawn in place with a carriage return rather than a new line.
    EXPECT_NE(t.console.err.find("\r[###########################...]  90%  MTD data"),
              std::string::npos);
    EXPECT_NE(t.console.err.find("cannot stop safely now"), std::string::npos);
    EXPECT_NE(t.console.out.find("Update done: HR70  1.30"), std::string::npos);
  }
  {  // The printer does not come back after the flash: while the message says
     // so, END is enabled and an interrupt ends the update there.
    sim::Scenario s;
    // One hour (3,600,000 ms) of virtual time, so the printer does not come back within the time
    // the update waits.
    s.restartMs = 3'600'000;
    Cli t(s);
    t.console.interruptWhen = [&] { return t.window.endEnabled(); };
    EXPECT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitInterrupted) << t.console.err;
    EXPECT_EQ(t.Out()["result"], "ended");
    const auto h = history::ReadHistory(t.historyStore.file);
    ASSERT_EQ(h.records.size(), 1u);
    EXPECT_EQ(h.records[0]["result"], "ended");
    // The update ended before the printer returned, so the record carries no "after" firmware.
    EXPECT_EQ(h.records[0]["firmware"]["after"], nullptr);
  }
  {  // The user says no: nothing is sent.
    Cli t;
    t.console.answer = false;
    // A refused confirmation gives the usage code before anything is sent.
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
  // Without --json, each record is shown as a single summary line.
  EXPECT_NE(t.console.out.find("tkstat  HR70 Printer (USB001)  serial HR7075000123  HR70  1.20 -> "
                               "HR70  1.30  done"),
            std::string::npos)
      << t.console.out;
}

// A history file in memory that takes at most `room` more bytes.
class SmallDisk final : public history::AppendTarget {
 public:
  // Size and ByteAt let AppendLine see whether the file already ends mid-line. at() throws on an
  // offset past the end instead of reading beyond it.
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes.size()); }
  std::optional<char> ByteAt(std::int64_t offset) override {
    return bytes.at(static_cast<std::size_t>(offset));
  }
  std::int64_t WriteAtEnd(std::string_view more) override {
    // Takes as much as `room` allows. The default npos means unlimited; a partial write returns
    // what it took, and no room at all returns -1.
    const std::size_t n = std::min(more.size(), room);
    if (n == 0) return -1;
    bytes.append(more.substr(0, n));
    room -= n;
    return static_cast<std::int64_t>(n);
  }
  // Counts and performs each truncation, which is how AppendLine undoes a short write.
  bool Truncate(std::int64_t length) override {
    ++truncated;
    bytes.resize(static_cast<std::size_t>(length));
    return true;
  }
  std::string LastError() override { return "No space left on device"; }

  std::string bytes;
  std::size_t room = std::string::npos;
  int truncated = 0;
};

TEST(TkstatHistory, AppendStartsALineOfItsOwnAndUndoesAShortWrite) {
  struct Case {
    const char* name;
    std::string before;
    std::size_t room;
    std::string after;  // the file afterwards
    bool reported;
  };
  const std::string line = "{\"schema\":1,\"result\":\"done\"}\n";
  // A half line gets a newline before the new record so the record starts a line of its own. When
  // the disk fills, the file returns to exactly what it was before, including the case where only
  // that added newline would have fit (room 1).
  const Case cases[] = {
      {"a new file", "", std::string::npos, line, false},
      {"after a whole line", line, std::string::npos, line + line, false},
      {"after a half line", "{\"sche", std::string::npos, "{\"sche\n" + line, false},
      {"a full disk", line, 10, line, true},
      {"a full disk after a half line", "{\"sche", 1, "{\"sche", true},
      {"no room at all", line, 0, line, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk disk;
    disk.bytes = c.before;
    disk.room = c.room;
    const std::string why = history::AppendLine(disk, line);
    EXPECT_EQ(disk.bytes, c.after);
    // A failure is reported with the target's LastError text; on success nothing is reported.
    EXPECT_EQ(why.empty(), !c.reported);
    if (c.reported) {
      EXPECT_EQ(why, "No space left on device");
    }
    // Whatever happened, the history reads back without a damaged line
    // that this append made.
    const auto h = history::ReadHistory(disk.bytes);
    // Each whole line holds one '}' and the half line "{\"sche" holds none, so counting '}' in the
    // expected file gives the number of records that must read back.
    EXPECT_EQ(h.records.size(),
              static_cast<std::size_t>(std::count(c.after.begin(), c.after.end(), '}')));
  }
}

TEST(TkstatHistory, UnreadableHistoryHasItsOwnCode) {
  Cli t;
  t.historyStore.unreadable = true;
  EXPECT_EQ(t.Run({"history", "--json"}), cli::kExitHistoryUnreadable);
  const json doc = t.Out();
  EXPECT_EQ(doc["exit_code"], cli::kExitHistoryUnreadable);
  EXPECT_EQ(doc["error"], "the update history cannot be read");
  // Even when the history cannot be read, the document keeps its records key, as an empty array.
  EXPECT_EQ(doc["records"], json::array());
  EXPECT_NE(t.console.err.find("tkstat: the update history cannot be read"), std::string::npos);
}

// The document written a record at a time is the one a whole dump would
// give, records crossing the store's pieces.
TEST(TkstatHistory, StreamedDocumentIsTheWholeOne) {
  Cli t;
  ASSERT_EQ(t.Run({"update", "--yes"}), cli::kExitOk);
  const std::string whole = t.historyStore.file;
  t.historyStore.file = whole + "not json\n\n" + whole + whole.substr(0, 20);
  t.console.out.clear();
  EXPECT_EQ(t.Run({"history", "--json"}), cli::kExitOk);
  const json doc = t.Out();
  const json expected = {{"schema", 1},
                         {"verb", "history"},
                         {"location", "/state/hrupdater/history.jsonl"},
                         {"records", {json::parse(whole), json::parse(whole)}},
                         {"damaged_lines", {2, 5}},
                         {"result", "ok"},
                         {"exit_code", 0}};
  EXPECT_EQ(doc, expected);
  // The streamed text must match the whole document's two-space dump byte for byte, including the
  // final newline.
  EXPECT_EQ(t.console.out, expected.dump(2) + "\n");
  // And with none.
  Cli empty;
  // An empty history still gives the full document with empty arrays.
  EXPECT_EQ(empty.Run({"history", "--json"}), cli::kExitOk);
  EXPECT_EQ(empty.console.out, json({{"schema", 1},
                                     {"verb", "history"},
                                     {"location", "/state/hrupdater/history.jsonl"},
                                     {"records", json::array()},
                                     {"damaged_lines", json::array()},
                                     {"result", "ok"},
                                     {"exit_code", 0}})
                                       .dump(2) +
                                   "\n");
}

// An event's insertion string, as UTF-8.
std::string Field(const Event& e, EventField f) {
  return ToUtf8(e[f]);
}

// Each of tkstat's outcomes writes its one event (after "update started"
// where START ran), with the printer and what the run found.
TEST(TkstatEvents, EachOutcomeWritesItsEvent) {
  struct Case {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    std::function<void(Cli&)> setUp;
    std::vector<EventId> ids;
    std::vector<std::pair<EventField, std::string>> fields;  // of the last event
  };
  const auto none = [](Cli&) {};
  const auto same = [](sim::Scenario&) {};
  // Each case lists the expected ids in order and some fields of the last event. A value of "-"
  // marks a field the run had nothing for.
  const Case cases[] = {
      {"done",
       same,
       none,
       {EventId::kUpdateStarted, EventId::kUpdateDone},
       {{EventField::kProgram, "tkstat"},
        {EventField::kPrinter, "HR70 Printer"},
        {EventField::kPort, "USB001"},
        {EventField::kSerialNumber, "HR7075000123"},
        {EventField::kFirmwareBefore, "HR70  1.20"},
        {EventField::kFirmwareAfter, "HR70  1.30"},
        {EventField::kTable2, "HR70_600_0130.MTD 8D66"},
        {EventField::kFailedStep, "-"},
        {EventField::kMessage, std::string(kComplete.Utf8())}}},
      {"another model",
       [](sim::Scenario& s) { s.initial.firmwareVersion = "HR30  1.05"; },
       none,
       {EventId::kOtherModel},
       {{EventField::kFirmwareBefore, "HR30  1.05"},
        {EventField::kPort, "USB001"},
        {EventField::kSerialNumber, "-"},
        {EventField::kFirmwareAfter, "-"},
        {EventField::kDuration, "-"}}},
      {"newer, kept",
       [](sim::Scenario& s) { s.initial.firmwareVersion = "HR70  1.40"; },
       none,
       {EventId::kNewerKept},
       {{EventField::kFirmwareBefore, "HR70  1.40"}}},
      {"stopped",
       [](sim::Scenario& s) { s.failCommand = "FLASH_PROGRAM"; },
       none,
       {EventId::kUpdateStarted, EventId::kStopped},
       {{EventField::kFailedStep, "firmware_transmit"},
        {EventField::kFirmwareAfter, "-"},
        {EventField::kTable1, "-"}}},
      {"data file missing",
       same,
       [](Cli& t) {
         std::filesystem::remove(Narrow(t.files.ToolDirectory()) + "/HR70_600_0130.MTD");
       },
       {EventId::kUpdateStarted, EventId::kDataFileRefused},
       {{EventField::kFailedStep, "data_files: HR70_600_0130.MTD File Not Opend"}}},
      {"printer in error",
       [](sim::Scenario& s) { s.initial.idleStatus = 2000; },
       none,
       {EventId::kPrinterError},
       {{EventField::kPrinter, "HR70 Printer"}}},
      {"another update running",
       same,
       [](Cli& t) { t.guard.free = false; },
       {EventId::kBusy},
       {{EventField::kPrinter, "HR70 Printer"},
        {EventField::kPort, "USB001"},
        {EventField::kMessage, "an update is already running on this PC"}}},
      {"no usable printer",
       same,
       [](Cli& t) {
         t.spooler.printers = {{"Laser", 0, "LPT1:"}};
       },
       {EventId::kNoPrinter},
       {{EventField::kPrinter, "-"}, {EventField::kProgram, "tkstat"}}},
      {"not confirmed: the command line's, no event",
       same,
       [](Cli& t) { t.console.answer = false; },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scenario s;
    c.scenario(s);
    Cli t(s);
    c.setUp(t);
    // Only the "not confirmed" case sets an answer. It runs without --yes so the question is asked
    // and refused; every other case confirms with --yes.
    const bool confirm = !t.console.answer.has_value();
    t.Run(confirm ? std::vector<std::string>{"update", "--yes"}
                  : std::vector<std::string>{"update"});
    EXPECT_EQ(t.events.Ids(), c.ids) << t.console.err;
    // Nothing is written when the refusal comes from the command line, so there is no last event
    // to inspect.
    if (t.events.events.empty()) continue;
    const Event& last = t.events.events.back();
    // The event's type must be the one its id maps to.
    EXPECT_EQ(last.type, TypeOf(last.id));
    for (const auto& [field, value] : c.fields) {
      // The field's enum value plus one is printed, identifying which field differs.
      EXPECT_EQ(Field(last, field), value) << "field " << static_cast<int>(field) + 1;
    }
  }
}

// The done update's duration, and a second run that finds the printer
// current.
TEST(TkstatEvents, DoneThenCurrent) {
  Cli t;
  ASSERT_EQ(t.Run({"update", "--yes"}), cli::kExitOk) << t.console.err;
  ASSERT_EQ(t.events.events.size(), 2u);
  const Event& done = t.events.events[1];
  EXPECT_EQ(done.type, EventType::kInformation);
  // The duration field is text, parsed here as a number of seconds and measured on the virtual
  // clock.
  EXPECT_GT(std::stod(Field(done, EventField::kDuration)), 6.0);
  // The update's start names the printer already, but has no end yet.
  EXPECT_EQ(Field(t.events.events[0], EventField::kSerialNumber), "HR7075000123");
  EXPECT_EQ(Field(t.events.events[0], EventField::kDuration), "-");
  t.events.events.clear();
  ASSERT_EQ(t.Run({"update", "--yes"}), cli::kExitOk);
  // The second run finds the printer current and writes that single event, with no "update
  // started".
  EXPECT_EQ(t.events.Ids(), std::vector<EventId>{EventId::kAlreadyCurrent});
}

// An event log that cannot be written changes nothing of the update, and
// says so once on standard error.
TEST(TkstatEvents, EventLogThatFailsIsSaidOnceAndChangesNothing) {
  Cli t;
  t.events.failing = true;
  EXPECT_EQ(t.Run({"update", "--yes", "--json"}), cli::kExitOk);
  EXPECT_EQ(t.Out()["result"], "done");
  // Both events, update started and update done, were attempted even though the log fails.
  EXPECT_EQ(t.events.attempts.size(), 2u);
  const std::string line =
      "tkstat: the event log could not be written: the source cannot be opened\n";
  const std::size_t at = t.console.err.find(line);
  ASSERT_NE(at, std::string::npos) << t.console.err;
  // Searching again from just past the first match proves the failure line appears only once.
  EXPECT_EQ(t.console.err.find(line, at + 1), std::string::npos);
  // The failing event log has no effect on the history, which still holds the update.
  EXPECT_EQ(history::ReadHistory(t.historyStore.file).records.size(), 1u);
}

}  // namespace
}  // namespace updtool::testing
