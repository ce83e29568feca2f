// tkstat.exe run for real under wine, against the emulated HR70 behind
// TKMON.DLL, with the printers entered into the spooler's registry: its exit
// codes and the JSON it writes on standard output, the update history it
// shares with UpdTool, and the machine-wide guard. Each test leaves every
// run's standard output and error, the scenario and the emulator's
// transcript in tkstat-e2e-out\<test> beside this program.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "messages.h"
#include "ui_driver.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

constexpr wchar_t kUpdateGuard[] = L"Global\\HrUpdater.Update";
const std::vector<Printer> kOneUsable = {{L"HR70 Printer", L"USB001", 0x800},
                                         {L"Office Laser", L"LPT1:", 0}};
const std::string kFirmwareBefore = "HR70  1.20";
const std::string kFirmwareAfter = "HR70  1.30";
const std::string kSerial = "HR7075000123";

// The history both programs append to, in this prefix's user profile.
std::wstring HistoryPath() {
  PWSTR folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) {
    path = std::wstring(folder) + L"\\HrUpdater\\history.jsonl";
  }
  CoTaskMemFree(folder);
  return path;
}

// An inheritable handle for a child's standard stream.
HANDLE StreamFile(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Standard output with the console's line ends made plain.
std::string Lines(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// One run of tkstat.exe: what it returned and wrote.
struct Outcome {
  std::string command;
  int exitCode = -1;  // -1: killed, it did not end in time
  std::string out;
  std::string err;
  json doc;  // standard output as JSON; discarded when it is not

  std::string Shown() const {
    return command + " -> exit " + std::to_string(exitCode) + "\n--- stdout\n" + out +
           "--- stderr\n" + err;
  }
};

class TkstatRun : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = ProgramDirectory();
    out_ = TestFolder(L"tkstat-e2e-out");
    transcript_ = out_ + L"\\transcript.tsv";
    DeleteFileW(transcript_.c_str());
    history_ = HistoryPath();
    ASSERT_FALSE(history_.empty()) << "no local application data folder";
    DeleteFileW(history_.c_str());
    Scenario("");
  }

  // The emulated printer's scenario for the programs started from now on;
  // every one of them appends to the test's transcript.
  void Scenario(const std::string& lines) {
    scenario_ = out_ + L"\\scenario.txt";
    std::ofstream(scenario_.c_str(), std::ios::binary)
        << lines << "transcript_file = " << Narrow(transcript_) << "\n";
    SetEnvironmentVariableW(L"TKEMU_SCENARIO", scenario_.c_str());
  }

  // Runs tkstat.exe of `dir` (the build's folder by default) with its
  // standard output and error in files of the test's folder, and kills it
  // after `limit`.
  Outcome Tkstat(const std::vector<const wchar_t*>& args, std::chrono::milliseconds limit = 60s,
                 const std::wstring& dir = L"") {
    Outcome run;
    const std::wstring exe = (dir.empty() ? bin_ : dir) + L"\\tkstat.exe";
    std::wstring command = L"\"" + exe + L"\"";
    for (const wchar_t* a : args) {
      command += L" ";
      command += a;
      run.command += (run.command.empty() ? "tkstat " : " ") + Narrow(a);
    }
    const std::wstring base = out_ + L"\\run-" + std::to_wstring(++runs_);
    HANDLE in = StreamFile(L"NUL", false);
    HANDLE out = StreamFile(base + L".out.txt", true);
    HANDLE err = StreamFile(base + L".err.txt", true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                       nullptr, out_.c_str(), &startup, &process);
    for (HANDLE h : {in, out, err}) {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    EXPECT_TRUE(started) << Narrow(exe) << ": error " << GetLastError();
    if (!started) return run;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      run.exitCode = static_cast<int>(code);
    } else {
      TerminateProcess(process.hProcess, 255);
      WaitForSingleObject(process.hProcess, 5000);
      ADD_FAILURE() << run.command << " did not end within " << limit.count() << " ms";
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.out = ReadFile(base + L".out.txt");
    run.err = ReadFile(base + L".err.txt");
    run.doc = json::parse(run.out, nullptr, false);
    // The emulated printer says on standard error what it did not take.
    if (!emulatorMaySpeak_) {
      EXPECT_EQ(run.err.find("tkmon emulator:"), std::string::npos) << run.Shown();
    }
    return run;
  }

  // Runs a verb with --json and checks the document's frame: the schema,
  // the verb, and the exit code both as returned and as written.
  Outcome Verb(int expectedCode, const std::vector<const wchar_t*>& args,
               std::chrono::milliseconds limit = 60s, const std::wstring& dir = L"") {
    Outcome run = Tkstat(args, limit, dir);
    EXPECT_EQ(run.exitCode, expectedCode) << run.Shown();
    EXPECT_TRUE(run.doc.is_object()) << "standard output is not one JSON document\n" << run.Shown();
    if (!run.doc.is_object()) {
      run.doc = json::object();
      return run;
    }
    EXPECT_EQ(run.doc.value("schema", json()), 1) << run.Shown();
    EXPECT_EQ(run.doc.value("verb", json()), Narrow(args.front())) << run.Shown();
    EXPECT_EQ(run.doc.value("exit_code", json()), expectedCode) << run.Shown();
    return run;
  }

  // A copy of the build's folder: the program, the library, the emulated
  // printer and the data files but `missing`.
  std::wstring ProgramFolderWithout(const wchar_t* missing) {
    const std::wstring dir = out_ + L"\\programs";
    CreateDirectoryW(dir.c_str(), nullptr);
    for (const wchar_t* f : {L"tkstat.exe", L"TkStat.dll", L"TKMON.DLL", L"HR70_0130.S",
                             L"HR70_300_0130.MTD", L"HR70_600_0130.MTD"}) {
      EXPECT_TRUE(CopyFileW((bin_ + L"\\" + f).c_str(), (dir + L"\\" + f).c_str(), FALSE))
          << Narrow(f);
    }
    EXPECT_TRUE(DeleteFileW((dir + L"\\" + missing).c_str())) << Narrow(missing);
    return dir;
  }

  std::string Transcript() const { return ReadFile(transcript_); }

  std::wstring bin_;
  std::wstring out_;
  std::wstring transcript_;
  std::wstring scenario_;
  std::wstring history_;
  int runs_ = 0;
  bool emulatorMaySpeak_ = false;  // a test that wants its words on stderr
};

// The printer's values as the emulator holds them, some from the scenario
// so that they cannot come from anywhere else (the printer's media name
// follows two letters of its own, which the library drops).
TEST_F(TkstatRun, ReadingVerbsReportWhatThePrinterHolds) {
  InstallPrinters(kOneUsable);
  Scenario("counter_life = 424242\ncounter_m = 31\nmedia = MD5x7\nresolution_h = 600\n");
  struct Case {
    const wchar_t* verb;
    const char* pointer;
    json expected;
  };
  const Case cases[] = {
      {L"list", "/printers/0/name", "HR70 Printer"},
      {L"list", "/printers/0/port", "USB001"},
      {L"list", "/printers/0/usable", true},
      {L"list", "/printers/0/reason", nullptr},
      {L"list", "/printers/1/name", "Office Laser"},
      {L"list", "/printers/1/usable", false},
      {L"list", "/printers/1/reason", "no bidirectional support"},
      {L"status", "/printer/name", "HR70 Printer"},
      {L"status", "/printer/port", "USB001"},
      {L"status", "/status/name", "TKSTAT_READY"},
      {L"status", "/status/code", 0x10001},
      {L"info", "/printer/port", "USB001"},
      {L"info", "/info/firmware_version", kFirmwareBefore},
      {L"info", "/info/serial_number", kSerial},
      {L"info", "/info/media", "5x7"},
      {L"info", "/info/resolution_h", 600},
      {L"counters", "/counters/life", 424242},
      {L"counters", "/counters/m", 31},
  };
  const std::wstring verbs[] = {L"list", L"status", L"info", L"counters"};
  for (const std::wstring& verb : verbs) {
    SCOPED_TRACE(Narrow(verb));
    const Outcome run = Verb(0, {verb.c_str(), L"--json"});
    for (const Case& c : cases) {
      if (verb != c.verb) continue;
      const json::json_pointer at(c.pointer);
      ASSERT_TRUE(run.doc.contains(at)) << c.pointer << "\n" << run.Shown();
      EXPECT_EQ(run.doc.at(at), c.expected) << c.pointer << "\n" << run.Shown();
    }
  }
  // Every query went to the usable printer's port; list asked nothing.
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("\tUSB001\t"), std::string::npos);
  EXPECT_EQ(transcript.find("\tLPT1:\t"), std::string::npos);
  EXPECT_EQ(transcript.find("FW_UPD"), std::string::npos);
}

// An offline printer and one without bidirectional support: no verb that
// needs a printer guesses one, and the JSON says why each is not usable.
TEST_F(TkstatRun, NoUsablePrinterSaysWhyForEach) {
  InstallPrinters({{L"HR70 Offline", L"USB001", 0x800 | 0x400}, {L"Office Laser", L"LPT1:", 0}});
  const std::vector<std::vector<const wchar_t*>> commands = {
      {L"status", L"--json"},
      {L"info", L"--json"},
      {L"counters", L"--json"},
      {L"update", L"--yes", L"--json"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(Narrow(command.front()));
    const Outcome run = Verb(3, command);
    ASSERT_TRUE(run.doc.contains("printers")) << run.Shown();
    std::map<std::string, std::string> why;
    for (const json& p : run.doc["printers"]) {
      EXPECT_EQ(p.value("usable", json()), false) << p.dump();
      why[p.value("name", std::string())] = p.value("reason", std::string());
    }
    EXPECT_EQ(why, (std::map<std::string, std::string>{
                       {"HR70 Offline", "offline"}, {"Office Laser", "no bidirectional support"}}))
        << run.Shown();
    EXPECT_NE(run.err.find("no usable printer"), std::string::npos) << run.Shown();
  }
  EXPECT_EQ(Transcript(), "");  // no printer was asked anything
  EXPECT_EQ(ReadFile(history_), "");
}

// A whole update, then a second run against the printer's saved state
// finds it current and adds nothing to the history.
TEST_F(TkstatRun, UpdateThenCurrent) {
  InstallPrinters(kOneUsable);
  const std::wstring state = out_ + L"\\printer.state";
  DeleteFileW(state.c_str());
  Scenario("restart_ms = 500\nstate_file = " + Narrow(state) + "\n");

  // A deployment system's detection: due (nothing on standard output).
  const Outcome due = Tkstat({L"check"});
  EXPECT_EQ(due.exitCode, 12) << due.Shown();
  EXPECT_EQ(due.out, "") << due.Shown();

  const Outcome first = Verb(0, {L"update", L"--yes", L"--json"}, 120s);
  EXPECT_EQ(first.doc.value("result", json()), "done") << first.Shown();
  EXPECT_EQ(first.doc.value("failed_step", json(0)), nullptr);
  EXPECT_EQ(first.doc.value("message", json()), std::string(updtool::testing::kComplete.Utf8()));
  const json update = first.doc.value("update", json::object());
  EXPECT_EQ(update.value("program", json()), "tkstat");
  EXPECT_EQ(update.value("serial_number", json()), kSerial);
  EXPECT_EQ(update.value("firmware", json::object()).value("before", json()), kFirmwareBefore);
  EXPECT_EQ(update.value("firmware", json::object()).value("after", json()), kFirmwareAfter);
  // The steps and the progress went to standard error, standard output
  // holding the JSON alone.
  EXPECT_NE(first.err.find("progress 100%"), std::string::npos) << first.Shown();
  const std::string sent = Transcript();
  EXPECT_NE(sent.find("FW_UPD"), std::string::npos);
  EXPECT_NE(sent.find("TBL_CL"), std::string::npos);

  const Outcome second = Verb(0, {L"update", L"--yes", L"--json"}, 120s);
  EXPECT_EQ(second.doc.value("result", json()), "current") << second.Shown();
  EXPECT_EQ(second.doc.value("update", json(0)), nullptr);
  const std::string again = Transcript().substr(sent.size());
  EXPECT_NE(again, "");  // it asked, reading the tables' versions among others
  for (const char* write : {"FW_UPD", "TBL_CL", "TBL_WT"}) {
    EXPECT_EQ(again.find(write), std::string::npos) << write;  // and wrote nothing
  }

  const Outcome info = Verb(0, {L"info", L"--json"});
  EXPECT_EQ(info.doc.value("info", json::object()).value("firmware_version", json()),
            kFirmwareAfter);
  // Now current: one line on standard output, as the tables read back.
  const Outcome current = Tkstat({L"check"});
  EXPECT_EQ(current.exitCode, 0) << current.Shown();
  EXPECT_EQ(Lines(current.out), "current: HR70  1.30, HR70_600_0130.MTD 8D66\n") << current.Shown();
  const Outcome currentJson = Verb(0, {L"check", L"--json"});
  EXPECT_EQ(currentJson.doc["check"].value("finding", json()), "current") << currentJson.Shown();
  const Outcome history = Verb(0, {L"history", L"--json"});
  ASSERT_EQ(history.doc.value("records", json::array()).size(), 1u) << history.Shown();
  EXPECT_EQ(history.doc["records"][0].value("result", json()), "done");
}

// check for the other outcomes a detection rule meets: another model, a
// newer printer, no printer; only the newer one prints a line.
TEST_F(TkstatRun, CheckOfAnotherModelNewerAndNoPrinter) {
  struct Case {
    const char* scenario;
    std::vector<Printer> printers;
    int code;
    const char* line;
  };
  const Case cases[] = {
      {"firmware_version = HR30  1.05\n", kOneUsable, 10, ""},
      {"firmware_version = HR70  1.40\n", kOneUsable, 0, "newer: HR70  1.40\n"},
      {"", {{L"Office Laser", L"LPT1:", 0}}, 3, ""},
      {"fail_from = 1\n", kOneUsable, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    InstallPrinters(c.printers);
    Scenario(c.scenario);
    const Outcome run = Tkstat({L"check"});
    EXPECT_EQ(run.exitCode, c.code) << run.Shown();
    EXPECT_EQ(Lines(run.out), c.line) << run.Shown();
    Verb(c.code, {L"check", L"--json"});
  }
  const std::string transcript = Transcript();
  for (const char* write : {"FW_UPD", "TBL_CL", "TBL_WT"}) {
    EXPECT_EQ(transcript.find(write), std::string::npos) << write;
  }
  EXPECT_EQ(ReadFile(history_), "");
}

// Bad command lines still give one JSON document with --json.
TEST_F(TkstatRun, UsageErrorsGiveTheDocument) {
  InstallPrinters(kOneUsable);
  const std::vector<std::vector<const wchar_t*>> commands = {
      {L"--json"},
      {L"status", L"--json", L"--bogus"},
      {L"info", L"--json", L"stray"},
      {L"status", L"--json", L"--printer"},
      {L"check", L"--json", L"--printer", L"A", L"--printer", L"B"},
  };
  for (const auto& command : commands) {
    const Outcome run = Tkstat(command);
    EXPECT_EQ(run.exitCode, 2) << run.Shown();
    ASSERT_TRUE(run.doc.is_object()) << run.Shown();
    EXPECT_EQ(run.doc.value("exit_code", json()), 2) << run.Shown();
  }
}

// TkStat.dll beside the program but not its monitor: the message names the
// monitor, not the library.
TEST_F(TkstatRun, MissingMonitorIsNamed) {
  InstallPrinters(kOneUsable);
  const std::wstring dir = ProgramFolderWithout(L"TKMON.DLL");
  ASSERT_FALSE(HasFailure());
  const Outcome run = Verb(9, {L"status", L"--json"}, 60s, dir);
  EXPECT_EQ(run.doc.value("error", json()),
            "Cannot load the library tkstat.dll: it needs TKMON.DLL, which is missing or cannot "
            "be loaded.")
      << run.Shown();
}

// A scenario the emulated printer cannot take keeps TKMON.DLL, and so
// TkStat.dll, from loading: the message of a missing monitor, and the
// scenario's line on standard error.
TEST_F(TkstatRun, BadScenarioKeepsTheMonitorFromLoading) {
  InstallPrinters(kOneUsable);
  Scenario("serial = HR7075000456\nmedia = 5x7\n");
  emulatorMaySpeak_ = true;
  const Outcome run = Verb(9, {L"status", L"--json"});
  EXPECT_EQ(run.doc.value("error", json()),
            "Cannot load the library tkstat.dll: it needs TKMON.DLL, which is missing or cannot "
            "be loaded.")
      << run.Shown();
  // Once, though the tool loads TKMON.DLL again to name what is missing.
  const auto said =
      run.err.find("scenario.txt:2: media \"5x7\": needs two letters before the size");
  EXPECT_NE(said, std::string::npos) << run.Shown();
  EXPECT_EQ(run.err.find("tkmon emulator:", said), std::string::npos) << run.Shown();
  EXPECT_EQ(Transcript(), "");
}

// A data file that is a folder is refused as not a file, before anything
// is sent.
TEST_F(TkstatRun, DataFileThatIsAFolderIsRefused) {
  InstallPrinters(kOneUsable);
  const std::wstring dir = ProgramFolderWithout(L"HR70_600_0130.MTD");
  ASSERT_TRUE(CreateDirectoryW((dir + L"\\HR70_600_0130.MTD").c_str(), nullptr));
  const Outcome run = Verb(5, {L"update", L"--yes", L"--json"}, 60s, dir);
  RemoveDirectoryW((dir + L"\\HR70_600_0130.MTD").c_str());
  EXPECT_NE(run.err.find("HR70_600_0130.MTD is not a file"), std::string::npos) << run.Shown();
  EXPECT_EQ(Transcript().find("FW_UPD"), std::string::npos);
}

// The history: a folder in its place has its own exit code; a long one
// (100,000 records, about 79 MB) is read and written as a stream by the
// 32-bit program.
TEST_F(TkstatRun, HistoryFolderAndLongHistory) {
  const std::wstring folder = history_.substr(0, history_.rfind(L'\\'));
  CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(CreateDirectoryW(history_.c_str(), nullptr)) << GetLastError();
  const Outcome unreadable = Verb(13, {L"history", L"--json"});
  RemoveDirectoryW(history_.c_str());
  EXPECT_EQ(unreadable.doc.value("error", json()),
            "the update history " + Narrow(history_) + " is a folder, not a file")
      << unreadable.Shown();

  // Lines of 790 bytes, as long as real ones.
  constexpr int kRecords = 100'000;
  constexpr std::size_t kLine = 790;
  {
    json record = {
        {"schema", 1},         {"time", "2026-12-12T10:00:00Z"},
        {"program", "tkstat"}, {"printer", {{"name", "HR70 Printer"}, {"port", "USB001"}}},
        {"result", "stopped"}, {"failed_step", "data_files"},
        {"message", ""}};
    record["message"] = std::string(kLine - record.dump().size() - 1, 'x');
    const std::string line = record.dump() + "\n";
    ASSERT_EQ(line.size(), kLine);
    std::ofstream file(history_.c_str(), std::ios::binary);
    for (int i = 0; i < kRecords; ++i) file << line;
  }
  const auto start = std::chrono::steady_clock::now();
  const Outcome run = Tkstat({L"history", L"--json"}, 300s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::cout << "history of " << kRecords << " records: " << took.count() << " ms, "
            << run.out.size() << " bytes of JSON\n";
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(json::accept(run.out));  // one document, checked without building it
  std::size_t records = 0;
  for (std::size_t at = run.out.find("\"program\": \"tkstat\""); at != std::string::npos;
       at = run.out.find("\"program\": \"tkstat\"", at + 1)) {
    ++records;
  }
  EXPECT_EQ(records, static_cast<std::size_t>(kRecords));
  EXPECT_NE(run.out.find("\"exit_code\": 0"), std::string::npos);
  DeleteFileW(history_.c_str());
}

// tkstat run from a folder without one colour-data file: the update stops
// at its first step, before anything that changes the printer is sent.
TEST_F(TkstatRun, MissingDataFileStopsAtTheFirstStep) {
  InstallPrinters(kOneUsable);
  const std::wstring dir = ProgramFolderWithout(L"HR70_300_0130.MTD");
  ASSERT_FALSE(HasFailure());
  const Outcome run = Verb(5, {L"update", L"--yes", L"--json"}, 60s, dir);
  EXPECT_EQ(run.doc.value("result", json()), "data_file_error") << run.Shown();
  EXPECT_EQ(run.doc.value("failed_step", json()), "data_files") << run.Shown();
  EXPECT_NE(run.err.find("HR70_300_0130.MTD File Not Opend"), std::string::npos) << run.Shown();
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("\tUSB001\t"), std::string::npos);  // the status was asked
  EXPECT_EQ(transcript.find("FW_UPD"), std::string::npos);
  EXPECT_EQ(transcript.find("TBL_"), std::string::npos);
}

// What the update refuses, it refuses before anything that changes the
// printer: another model at start-up (no history line: nothing was
// attempted), a damaged image at the first step.
TEST_F(TkstatRun, RefusesAnotherModelAndADamagedImage) {
  InstallPrinters(kOneUsable);
  Scenario("firmware_version = HR30  1.05\n");
  const Outcome model = Verb(10, {L"update", L"--yes", L"--json"});
  EXPECT_EQ(model.doc.value("result", json()), "wrong_model") << model.Shown();
  EXPECT_NE(model.err.find("HR30  1.05"), std::string::npos) << model.Shown();
  EXPECT_EQ(ReadFile(history_), "");

  // One hex digit changed in a data record of the image; the printer would
  // take it, the tool does not.
  Scenario("check_records = 0\n");
  const std::wstring dir = ProgramFolderWithout(L"HR70_0130.S");
  ASSERT_FALSE(HasFailure());
  std::string image = ReadFile(bin_ + L"\\HR70_0130.S");
  const std::size_t line10233 = 32 + 10231 * 80;  // a 32-byte header, then 80-byte records
  ASSERT_EQ(image.substr(line10233 - 2, 4), "\r\nS3");
  image[line10233 + 20] = image[line10233 + 20] == '0' ? '1' : '0';
  std::ofstream((dir + L"\\HR70_0130.S").c_str(), std::ios::binary) << image;
  const Outcome damaged = Verb(5, {L"update", L"--yes", L"--json"}, 60s, dir);
  EXPECT_EQ(damaged.doc.value("failed_step", json()), "data_files") << damaged.Shown();
  EXPECT_EQ(damaged.doc["update"]["steps"][0].value("detail", json()),
            "HR70_0130.S: line 10233: wrong checksum")
      << damaged.Shown();
  const std::string transcript = Transcript();
  EXPECT_EQ(transcript.find("FW_UPD"), std::string::npos);
  EXPECT_EQ(transcript.find("TBL_"), std::string::npos);
}

// Another update holds the machine-wide guard: tkstat sends nothing and
// says so; once the guard is free, the same command goes on to the printer.
TEST_F(TkstatRun, AnotherUpdateRunningSendsNothing) {
  InstallPrinters(kOneUsable);
  HANDLE guard = CreateMutexW(nullptr, TRUE, kUpdateGuard);
  ASSERT_NE(guard, nullptr) << GetLastError();
  ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the guard was taken";
  const Outcome busy = Verb(7, {L"update", L"--yes", L"--json"});
  ReleaseMutex(guard);
  CloseHandle(guard);
  EXPECT_EQ(busy.doc.value("result", json()), "busy") << busy.Shown();
  EXPECT_NE(busy.err.find("already running"), std::string::npos) << busy.Shown();
  EXPECT_EQ(Transcript(), "");  // no FW_UPD, nor anything else
  EXPECT_EQ(ReadFile(history_), "");

  // The same run with the guard free reaches the printer, which here fails
  // every exchange: the busy answer came from the guard alone.
  Scenario("fail_from = 1\n");
  const Outcome free = Verb(4, {L"update", L"--yes", L"--json"});
  EXPECT_EQ(free.doc.value("result", json()), "printer_error") << free.Shown();
  EXPECT_NE(Transcript(), "");
}

// An event as wine shows it with WINEDEBUG=+eventlog,fixme+advapi: its
// type and ID from ReportEventW's stub line, then each insertion string
// on a line of its own, under the class the type gives it.
struct SeenEvent {
  unsigned type = 0;
  unsigned id = 0;
  std::string level;  // "trace", "warn" or "err": where wine put the strings
  std::vector<std::string> strings;
};

std::vector<SeenEvent> EventsIn(const std::string& err) {
  std::vector<SeenEvent> seen;
  std::istringstream lines(err);
  std::string line;
  const std::string stub = "fixme:advapi:ReportEventW (";
  while (std::getline(lines, line)) {
    if (const std::size_t at = line.find(stub); at != std::string::npos) {
      // (source,0xTYPE,0xCATEGORY,0xID,...
      std::vector<std::string> args;
      std::istringstream fields(line.substr(at + stub.size()));
      for (std::string f; std::getline(fields, f, ',');) args.push_back(f);
      if (args.size() < 4) continue;
      seen.push_back({static_cast<unsigned>(std::stoul(args[1], nullptr, 16)),
                      static_cast<unsigned>(std::stoul(args[3], nullptr, 16)),
                      "",
                      {}});
      continue;
    }
    for (const char* level : {"trace", "warn", "err"}) {
      const std::string tag = std::string(level) + ":eventlog:ReportEventW L\"";
      const std::size_t at = line.find(tag);
      if (at == std::string::npos || seen.empty()) continue;
      std::string text = line.substr(at + tag.size());
      if (!text.empty() && text.back() == '"') text.pop_back();
      seen.back().level = level;
      seen.back().strings.push_back(text);
    }
  }
  return seen;
}

// Under wine ReportEventW is a stub that shows what it was given: each
// outcome's ID (with the message table's severity bits), its type, and
// the strings in their order. Wine writes that to the Unix standard error
// it started with, not to the program's redirected one: ctest sends this
// suite's to the file TK_WINE_STDERR names, which the test reads.
class TkstatEvents : public TkstatRun {
 protected:
  std::string WineStderr() const {
    const char* unixPath = std::getenv("TK_WINE_STDERR");
    if (unixPath == nullptr) return {};
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c != 0; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
    return ReadFile(path);
  }
};

TEST_F(TkstatEvents, OfAnUpdateARefusalAndAStop) {
  ASSERT_NE(std::getenv("TK_WINE_STDERR"), nullptr) << "run by ctest (tkstat_e2e_events)";
  InstallPrinters(kOneUsable);
  // For the programs this test starts; the others keep the suite's.
  struct Traced {
    std::wstring was;
    bool had;
    Traced() {
      wchar_t value[512];
      const DWORD n = GetEnvironmentVariableW(L"WINEDEBUG", value, 512);
      had = n > 0 && n < 512;
      if (had) was = value;
      SetEnvironmentVariableW(L"WINEDEBUG", L"-all,+eventlog,fixme+advapi");
    }
    ~Traced() { SetEnvironmentVariableW(L"WINEDEBUG", had ? was.c_str() : nullptr); }
  } traced;
  struct Case {
    const char* name;
    const char* scenario;
    int code;
    std::vector<unsigned> ids;  // as passed, severity bits included
    unsigned type;              // of the last: EVENTLOG_*_TYPE
    const char* level;
    std::vector<std::pair<std::size_t, std::string>> strings;  // of the last, from %1
  };
  const Case cases[] = {
      {"done",
       "restart_ms = 500\n",
       0,
       {0x400003E8, 0x400003E9},
       EVENTLOG_INFORMATION_TYPE,
       "trace",
       {{1, "tkstat"},
        {2, "HR70 Printer"},
        {3, "USB001"},
        {5, "HR70  1.20"},
        {6, "HR70  1.30"},
        {8, "HR70_600_0130.MTD 8D66"},
        {9, "-"}}},
      {"another model",
       "firmware_version = HR30  1.05\n",
       10,
       {0x800007D1},
       EVENTLOG_WARNING_TYPE,
       "warn",
       {{1, "tkstat"}, {2, "HR70 Printer"}, {5, "HR30  1.05"}, {6, "-"}}},
      {"stopped",
       "fail_command = FLASH_PROGRAM\n",
       6,
       {0x400003E8, 0xC0000BB9},
       EVENTLOG_ERROR_TYPE,
       "err",
       {{1, "tkstat"}, {5, "HR70  1.20"}, {9, "firmware_transmit"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario(c.scenario);
    const std::size_t before = WineStderr().size();
    const Outcome run = Verb(c.code, {L"update", L"--yes", L"--json"});
    const std::vector<SeenEvent> seen = EventsIn(WineStderr().substr(before));
    std::vector<unsigned> ids;
    for (const SeenEvent& e : seen) ids.push_back(e.id);
    EXPECT_EQ(ids, c.ids) << run.Shown();
    if (seen.empty()) continue;
    const SeenEvent& last = seen.back();
    EXPECT_EQ(last.type, c.type);
    EXPECT_EQ(last.level, c.level);
    ASSERT_EQ(last.strings.size(), 11u) << run.Shown();
    for (const auto& [n, text] : c.strings) EXPECT_EQ(last.strings[n - 1], text) << "%" << n;
  }
}

// UpdTool and tkstat, one after the other on the same PC, each append one
// line per update they ran to the same history: UpdTool's whole update,
// tkstat's, and tkstat's stopped at the data files (it got past START's
// status query, so it is an update that stopped).
// UpdTool's window needs a display; these run apart from the others.
class TkstatWithUpdTool : public TkstatRun {};

TEST_F(TkstatWithUpdTool, HistoryHoldsEveryUpdateOfBothPrograms) {
  InstallPrinters(kOneUsable);
  Scenario("restart_ms = 500\n");
  {
    ToolProcess tool;
    ASSERT_TRUE(tool.Start(bin_ + L"\\UpdTool.exe", scenario_, out_));
    MainWindow window;
    ASSERT_TRUE(window.Find(tool.Id(), 30s)) << "no main window";
    ASSERT_TRUE(WaitFor([&] { return window.Enabled(Element::Command1); }, 30s))
        << "START disabled";
    // A posted click can be lost while wine is busy; START runs once
    // whatever the number of clicks, so it is pressed until it takes.
    for (int press = 0; press < 5 && window.Enabled(Element::Command1); ++press) {
      window.Click(Element::Command1);
      WaitFor([&] { return !window.Enabled(Element::Command1); }, 5s);
    }
    const bool complete = WaitFor(
        [&] { return window.Text(Element::Text5) == updtool::testing::kComplete.Wide(); }, 120s);
    window.Repaint(5s);
    SaveScreenshot(out_ + L"\\updtool-end.bmp");
    ASSERT_TRUE(complete) << Narrow(window.Text(Element::Text5));
    window.Click(Element::Command2);
    ASSERT_EQ(tool.WaitExit(20s), 0);
  }
  // The emulated printer starts again at 1.20 in each process.
  const Outcome update = Verb(0, {L"update", L"--yes", L"--json"}, 120s);
  EXPECT_EQ(update.doc.value("result", json()), "done") << update.Shown();
  const Outcome missing =
      Verb(5, {L"update", L"--yes", L"--json"}, 60s, ProgramFolderWithout(L"HR70_600_0130.MTD"));
  EXPECT_EQ(missing.doc.value("failed_step", json()), "data_files") << missing.Shown();

  const Outcome history = Verb(0, {L"history", L"--json"});
  EXPECT_EQ(history.doc.value("location", json()), Narrow(history_));
  EXPECT_EQ(history.doc.value("damaged_lines", json()), json::array());
  const json records = history.doc.value("records", json::array());
  struct Expected {
    const char* program;
    const char* result;
    json failedStep;
    json firmwareAfter;
  };
  const Expected expected[] = {
      {"UpdTool", "done", nullptr, kFirmwareAfter},
      {"tkstat", "done", nullptr, kFirmwareAfter},
      {"tkstat", "stopped", "data_files", nullptr},
  };
  ASSERT_EQ(records.size(), std::size(expected)) << history.Shown();
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const json& r = records[i];
    EXPECT_EQ(r.value("schema", json()), 1);
    EXPECT_EQ(r.value("program", json()), expected[i].program) << r.dump();
    EXPECT_EQ(r.value("result", json()), expected[i].result) << r.dump();
    EXPECT_EQ(r.value("failed_step", json(0)), expected[i].failedStep) << r.dump();
    EXPECT_TRUE(r.value("time", json()).is_string()) << r.dump();
    EXPECT_EQ(r.value("printer", json()), json({{"name", "HR70 Printer"}, {"port", "USB001"}}));
    EXPECT_EQ(r.value("serial_number", json()), kSerial) << r.dump();
    const json firmware = r.value("firmware", json::object());
    EXPECT_EQ(firmware.value("before", json()), kFirmwareBefore) << r.dump();
    EXPECT_EQ(firmware.value("after", json(0)), expected[i].firmwareAfter) << r.dump();
  }
  // One line each in the file itself.
  const std::string file = ReadFile(history_);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 3) << file;
}

}  // namespace
}  // namespace e2e
