#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "history/history.h"
#include "shell/events.h"
#include "shell/form1.h"
#include "shell/inspection.h"
#include "shell/port_lookup.h"
#include "shell/version_check.h"
#include "state/bound_tkstat.h"
#include "state/text.h"
#include "tkstat.h"

namespace updtool::cli {
namespace {

using json = nlohmann::ordered_json;

// The status codes under the names the library's header gives them (made
// from the header when the build is configured).
struct NamedStatus {
  std::int32_t code;
  const char* name;
};
constexpr NamedStatus kStatusNames[] = {
#include "tkstat_status_names.inc"
};

std::string StatusName(std::int32_t code) {
  for (const NamedStatus& s : kStatusNames) {
    if (s.code == code) return s.name;
  }
  return "unknown";
}

// A JSON document as tkstat writes it: indented, valid UTF-8, one line break
// at the end.
std::string Dump(const json& document) {
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// What a document's "result" says where the verb has no word of its own:
// the meaning of its exit code.
const char* ResultOfCode(int code) {
  switch (code) {
    case kExitOk:
      return "ok";
    case kExitUsage:
      return "usage_error";
    case kExitNoPrinter:
      return "no_printer";
    case kExitPrinterError:
      return "printer_error";
    case kExitDataFileError:
      return "data_file_error";
    case kExitUpdateFailed:
      return "stopped";
    case kExitBusy:
      return "busy";
    case kExitInterrupted:
      return "ended";
    case kExitLibraryError:
      return "library_error";
    case kExitWrongModel:
      return "wrong_model";
    case kExitNewer:
      return "newer";
    case kExitUpdateDue:
      return "update_due";
    case kExitHistoryUnreadable:
      return "history_unreadable";
    default:
      break;
  }
  return "error";
}

// Every document of `update` has the update's fields: null where the run
// did not get to them.
void AddUpdateFields(json& doc) {
  for (const char* field : {"failed_step", "print_position", "message", "update"}) {
    if (!doc.contains(field)) doc[field] = nullptr;
  }
}

std::string Hex(std::int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
  return text;
}

const char* ProblemText(PortProblem p) {
  switch (p) {
    case PortProblem::kNone:
      return nullptr;
    case PortProblem::kCannotOpen:
      return "cannot be opened";
    case PortProblem::kNoInformation:
      return "no printer information";
    case PortProblem::kOffline:
      return "offline";
    case PortProblem::kNoBidi:
      return "no bidirectional support";
    case PortProblem::kNoPort:
      return "no port";
    case PortProblem::kPortNameTooLong:
      return "port name too long";
  }
  return "not usable";
}

struct Printer {
  Text name;
  PortLookup lookup;
  bool Usable() const { return lookup.problem == PortProblem::kNone; }
  json Json() const {
    const char* problem = ProblemText(lookup.problem);
    return {{"name", ToUtf8(name)},
            {"port",
             lookup.portAsReported.empty() ? json(nullptr) : json(ToUtf8(lookup.portAsReported))},
            {"usable", Usable()},
            {"reason", problem != nullptr ? json(problem) : json(nullptr)}};
  }
  std::string Line() const {
    std::string line = ToUtf8(name) + "\t" + ToUtf8(lookup.portAsReported) + "\t";
    line += Usable() ? "usable" : std::string("not usable: ") + ProblemText(lookup.problem);
    return line;
  }
};

// Only the chosen printer is installed, as far as the update's logic sees:
// it never has to choose.
class OnePrinterSpooler final : public SpoolerWrapper {
 public:
  OnePrinterSpooler(Spooler& inner, Text device)
      : SpoolerWrapper(inner), device_(std::move(device)) {}
  std::vector<Text> DeviceNames() override {
    for (const Text& name : target().DeviceNames()) {
      if (name == device_) return {name};
    }
    return {};
  }

 private:
  Text device_;
};

// The run's events as written, and a failure to write one said once on
// standard error: it never changes the update.
class SayingEventLog final : public EventLogWrapper {
 public:
  SayingEventLog(EventLog& inner, Console& console) : EventLogWrapper(inner), console_(console) {}
  bool Report(const Event& event, std::string* why) override {
    if (target().Report(event, why)) return true;
    if (!said_) console_.Err("tkstat: the event log could not be written: " + *why + "\n");
    said_ = true;
    return false;
  }

 private:
  Console& console_;
  bool said_ = false;
};

// What the verbs work with: the platform's services, tkstat's window and
// console, and the release the update installs.
struct Services {
  Platform& platform;
  ConsoleWindow& window;
  Console& console;
  const ToolConstants& constants;
};

// The update's outcome as tkstat reports it.
struct Verdict {
  int code;
  const char* result;  // the JSON document's "result"
  std::string summary;
};

struct Options {
  std::string verb;
  bool json = false;
  std::optional<std::string> printer;
  bool yes = false;
  bool allowOlder = false;
};

class Command {
 public:
  Command(Services& s, Options o)
      : s_(s), o_(std::move(o)), printer_(s.platform.api, s.platform.spooler, port_) {}

  int List();
  int Status();
  int Info();
  int Counters();
  int Update();
  int History();
  int Check();

 private:
  // Ends the command: writes the JSON document (with the schema, the verb,
  // the result and the exit code; for `update`, its fields), returns the
  // code.
  int Finish(int code, json document) {
    if (o_.json) {
      json out = {{"schema", history::kSchemaVersion}, {"verb", o_.verb}};
      out.update(document);
      if (!out.contains("result")) out["result"] = ResultOfCode(code);
      if (o_.verb == "update") AddUpdateFields(out);
      out["exit_code"] = code;
      s_.console.Out(Dump(out));
    }
    return code;
  }
  // A failure: one line on standard error, and the JSON document with the
  // reason.
  int Fail(int code, const std::string& reason, json document = json::object()) {
    s_.window.FinishOutput();
    s_.console.Err("tkstat: " + reason + "\n");
    document["error"] = reason;
    return Finish(code, std::move(document));
  }
  void Say(const std::string& text) {
    if (!o_.json) s_.console.Out(text + "\n");
  }

  std::vector<Printer> Printers() {
    std::vector<Printer> all;
    for (const Text& name : s_.platform.spooler.DeviceNames()) {
      all.push_back({name, LookUpRegistrablePort(s_.platform.spooler, name)});
    }
    return all;
  }
  // The printer to work with, or the exit code of why there is none.
  std::variant<Printer, int> Choose();
  // Asks before an update unless --yes was given: the exit code when it is
  // not to run.
  std::optional<int> Confirm(const Printer& printer, const json& doc);
  // Start-up, then START where start-up offered it and the command line
  // allows it.
  Outcome RunUpdate(Form1& form);
  Verdict Judge(Outcome outcome, Form1& form);
  // Chooses the printer, registers its port and asks its status. The
  // document names the printer and its status. An exit code when that
  // failed.
  std::optional<int> Open(json& document);
  // A query's answer, or null when the printer gave none.
  json Answer(updtool::TextQuery query);
  json Answer(NumberQuery query);
  using Field = std::pair<const char*, json>;
  // Ends `info` or `counters`: the answers under `section` in the
  // document, and a line each for people.
  int Report(json document, const char* section, std::initializer_list<Field> fields);

  Services& s_;
  Options o_;
  std::int32_t port_ = 0;
  PrinterSession printer_;
};

std::variant<Printer, int> Command::Choose() {
  const std::vector<Printer> all = Printers();
  if (o_.printer) {
    const updtool::Text wanted = FromUtf8(*o_.printer);
    for (const Printer& p : all) {
      if (p.name != wanted) continue;
      if (!p.Usable()) {
        return Fail(
            kExitUsage,
            "the printer \"" + *o_.printer + "\" is not usable: " + ProblemText(p.lookup.problem),
            {{"printers", json::array({p.Json()})}});
      }
      return p;
    }
    return Fail(kExitUsage, "there is no printer named \"" + *o_.printer + "\"");
  }
  std::vector<Printer> usable;
  json listed = json::array();
  for (const Printer& p : all) {
    if (!p.Usable()) continue;
    usable.push_back(p);
    listed.push_back(p.Json());
  }
  if (usable.empty()) {
    json every = json::array();
    for (const Printer& p : all) every.push_back(p.Json());
    return Fail(kExitNoPrinter,
                "no usable printer: " + std::to_string(all.size()) +
                    " installed, none online with bidirectional support and a port",
                {{"printers", std::move(every)}});
  }
  if (usable.size() > 1) {
    for (const Printer& p : usable) s_.console.Err("  " + p.Line() + "\n");
    return Fail(kExitUsage, "several usable printers; choose one with --printer NAME",
                {{"printers", std::move(listed)}});
  }
  return usable.front();
}

std::optional<int> Command::Open(json& document) {
  auto chosen = Choose();
  if (const int* code = std::get_if<int>(&chosen)) return *code;
  const Printer& printer = std::get<Printer>(chosen);
  document["printer"] = {{"name", ToUtf8(printer.name)}, {"port", ToUtf8(printer.lookup.port)}};
  if (printer_.Register(printer.lookup.port) < 0) {
    return Fail(kExitPrinterError,
                "the library could not register the port " + ToUtf8(printer.lookup.port), document);
  }
  const std::int32_t status = printer_.Status().code;
  document["status"] = {{"code", status}, {"hex", Hex(status)}, {"name", StatusName(status)}};
  if (status == TKSTAT_FAILURE) {
    return Fail(kExitPrinterError, "the printer did not answer the status query", document);
  }
  return std::nullopt;
}

json Command::Answer(updtool::TextQuery query) {
  const Reading<PrinterReply> reply = printer_.Read(query);
  return reply ? json(ToUtf8(reply->Display())) : json(nullptr);
}

json Command::Answer(NumberQuery query) {
  const Reading<std::int32_t> n = printer_.Read(query);
  return n ? json(*n) : json(nullptr);
}

std::string Shown(const json& value) {
  if (value.is_null()) return "(no answer)";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

int Command::List() {
  const std::vector<Printer> all = Printers();
  json printers = json::array();
  for (const Printer& p : all) {
    printers.push_back(p.Json());
    Say(p.Line());
  }
  if (all.empty()) Say("No printers are installed.");
  return Finish(kExitOk, {{"printers", std::move(printers)}});
}

int Command::Status() {
  json doc = json::object();
  if (auto code = Open(doc)) return *code;
  Say(doc["printer"]["name"].get<std::string>() + " (" + doc["printer"]["port"].get<std::string>() +
      "): " + doc["status"]["hex"].get<std::string>() + " " +
      doc["status"]["name"].get<std::string>());
  return Finish(kExitOk, std::move(doc));
}

int Command::Info() {
  json doc = json::object();
  if (auto code = Open(doc)) return *code;
  return Report(std::move(doc), "info",
                {
                    {"firmware_version", Answer(TextQuery::kFirmwareVersion)},
                    {"serial_number", Answer(TextQuery::kSerialNumber)},
                    {"sensor", Answer(TextQuery::kSensor)},
                    {"media", Answer(TextQuery::kMedia)},
                    {"media_lot", Answer(TextQuery::kMediaLot)},
                    {"resolution_h", Answer(NumberQuery::kResolutionH)},
                    {"resolution_v", Answer(NumberQuery::kResolutionV)},
                    {"free_buffer", Answer(NumberQuery::kFreeBuffer)},
                    {"color_data_version", Answer(TextQuery::kColorDataVersion)},
                    {"color_data_checksum", Answer(TextQuery::kColorDataChecksum)},
                });
}

int Command::Counters() {
  json doc = json::object();
  if (auto code = Open(doc)) return *code;
  return Report(std::move(doc), "counters",
                {
                    {"life", Answer(NumberQuery::kCounterLife)},
                    {"a", Answer(NumberQuery::kCounterA)},
                    {"b", Answer(NumberQuery::kCounterB)},
                    {"matte", Answer(NumberQuery::kCounterMatte)},
                    {"m", Answer(NumberQuery::kCounterM)},
                    {"p", Answer(NumberQuery::kCounterP)},
                    {"print_quantity", Answer(NumberQuery::kPrintQuantity)},
                    {"media", Answer(NumberQuery::kMediaCounter)},
                    {"media_r", Answer(NumberQuery::kMediaCounterR)},
                });
}

int Command::Report(json document, const char* section, std::initializer_list<Field> fields) {
  json answers = json::object();
  for (const auto& [key, value] : fields) {
    answers[key] = value;
    Say(std::string(key) + ": " + Shown(value));
  }
  document[section] = std::move(answers);
  return Finish(kExitOk, std::move(document));
}

int Command::Update() {
  SayingEventLog events(s_.platform.events, s_.console);
  // The refusals before start-up: a usage error is the command line's, not
  // the PC's, and is not an event.
  const auto report = [&](EventId id, const Text& printer, const Text& port, const char* why) {
    EventFacts facts;
    facts.program = "tkstat";
    facts.printer = printer;
    facts.port = port;
    facts.message = FromUtf8(why);
    std::string unused;
    events.Report(MakeEvent(id, facts), &unused);
  };
  auto chosen = Choose();
  if (const int* code = std::get_if<int>(&chosen)) {
    if (*code == kExitNoPrinter) report(EventId::kNoPrinter, {}, {}, "no usable printer");
    return *code;
  }
  const Printer& printer = std::get<Printer>(chosen);
  json doc = {{"printer", {{"name", ToUtf8(printer.name)}, {"port", ToUtf8(printer.lookup.port)}}}};
  if (auto refused = Confirm(printer, doc)) return *refused;
  if (!s_.platform.guard.Acquire()) {
    constexpr char kBusy[] = "an update is already running on this PC";
    report(EventId::kBusy, printer.name, printer.lookup.port, kBusy);
    doc["result"] = "busy";
    doc["failed_step"] = nullptr;
    return Fail(kExitBusy, kBusy, doc);
  }

  const Platform& p = s_.platform;
  OnePrinterSpooler spooler(p.spooler, printer.name);
  Platform onePrinter{spooler,   p.files,  p.clock, p.api,    p.guard,
                      p.history, p.window, events,  p.console};
  ToolState state;
  ToolContext ctx(onePrinter, state, s_.constants, "tkstat");
  Form1 form(ctx);
  const Outcome outcome = RunUpdate(form);
  // Form1 wrote the outcomes it saw become final; tkstat's own end of the
  // run (a newer printer not taken back) is written here.
  form.ReportOutcome();

  doc["message"] = ToUtf8(MessageText(form.Model().message));
  const UpdateRecord* record = form.LastUpdate();
  doc["update"] = record != nullptr ? history::RecordDocument(*record) : json(nullptr);
  const UpdateStep* failed = record != nullptr ? record->FailedStep() : nullptr;
  doc["failed_step"] = failed != nullptr ? json(failed->name) : json(nullptr);
  doc["print_position"] =
      record != nullptr ? history::PrintPositionJson(record->printPosition) : json(nullptr);

  const Verdict verdict = Judge(outcome, form);
  doc["result"] = verdict.result;
  if (verdict.code == kExitOk) {
    Say(verdict.summary);
    return Finish(verdict.code, std::move(doc));
  }
  return Fail(verdict.code, verdict.summary, std::move(doc));
}

std::optional<int> Command::Confirm(const Printer& printer, const json& doc) {
  if (o_.yes) return std::nullopt;
  const auto answer = s_.console.Confirm("Update \"" + ToUtf8(printer.name) + "\" on " +
                                         ToUtf8(printer.lookup.port) + " to firmware " +
                                         ToUtf8(s_.constants.firmwareVersion) + "? [y/N] ");
  if (!answer) {
    return Fail(kExitUsage, "there is no console to ask for confirmation; add --yes", doc);
  }
  if (!*answer) return Fail(kExitUsage, "not confirmed; nothing was sent", doc);
  return std::nullopt;
}

Outcome Command::RunUpdate(Form1& form) {
  s_.window.Connect(&form);
  Outcome outcome = form.Load();
  // Going back to older firmware is asked for on the command line, or not
  // done.
  s_.window.AnswerYes(o_.allowOlder);
  const bool refuseNewer = outcome == Outcome::kNewer && !o_.allowOlder;
  if (!form.Ended() && !refuseNewer && form.Model().buttons.start) {
    outcome = form.Click(Button::kStart);
  }
  s_.window.Connect(nullptr);
  s_.window.FinishOutput();
  return outcome;
}

Verdict Command::Judge(Outcome outcome, Form1& form) {
  const UpdateRecord* record = form.LastUpdate();
  const UpdateStep* failed = record != nullptr ? record->FailedStep() : nullptr;
  const std::string version = ToUtf8(form.Found().FirmwareText());
  switch (outcome) {
    case Outcome::kLibraryError:
      return {kExitLibraryError, "library_error", ToUtf8(form.EndedSaying())};
    case Outcome::kDone:
      return {kExitOk, "done", "Update done: " + ToUtf8(record->firmwareAfter)};
    case Outcome::kEnded:
      return {kExitInterrupted, "ended", "the update was ended midway"};
    case Outcome::kDataFileError:
    case Outcome::kStopped: {
      const std::string step = failed != nullptr ? failed->name : "unknown";
      if (step == kStepPrintPosition) {
        return {kExitUpdateFailed, "stopped",
                "the firmware and both colour-data tables are installed, but the print position "
                "was not carried over (" +
                    ToUtf8(failed->detail) + "); set it by hand"};
      }
      std::string why = "the update stopped at the step " + step;
      if (failed != nullptr && !failed->detail.empty()) why += ": " + ToUtf8(failed->detail);
      if (outcome == Outcome::kDataFileError) return {kExitDataFileError, "data_file_error", why};
      return {kExitUpdateFailed, "stopped", why};
    }
    case Outcome::kOtherModel:
      return {kExitWrongModel, "wrong_model",
              "the printer reports \"" + version +
                  "\", not a model this release is for; nothing was sent"};
    case Outcome::kNewer:
      return {kExitNewer, "newer",
              "the printer has " + version + ", newer than " +
                  ToUtf8(s_.constants.firmwareVersion) +
                  "; nothing was sent (--allow-older installs it all the same)"};
    case Outcome::kCurrent:
      return {kExitOk, "current", "The firmware and the colour data are already current."};
    case Outcome::kPrinterError:
      return {kExitPrinterError, "printer_error", "the printer reports an error"};
    case Outcome::kPortRefused:
      return {kExitPrinterError, "printer_error", "the library could not register the port"};
    case Outcome::kNoPrinter:
      return {kExitNoPrinter, "no_printer", "no usable printer"};
    case Outcome::kPending:
      break;
  }
  return {kExitUpdateFailed, "stopped", "the update did not start"};
}

// Start-up's reads and decisions, nothing written: what a deployment
// system's detection rule needs. Standard output holds a line only when the
// printer needs nothing from this release.
int Command::Check() {
  json doc = json::object();
  if (auto code = Open(doc)) return *code;
  const PrinterStatus status{doc["status"]["code"].get<std::int32_t>()};
  const ToolConstants& k = s_.constants;
  const Inspection in = InspectPrinter(printer_, status, k);
  if (in.finding == Finding::kPrinterError) {
    return Fail(kExitPrinterError,
                "the printer reports " + StatusName(status.code) + " (" + Hex(status.code) + ")",
                std::move(doc));
  }
  const auto text = [](const Reading<PrinterReply>& reply) {
    return reply ? json(ToUtf8(reply->text)) : json(nullptr);
  };
  const std::string shown = ToUtf8(in.FirmwareText());
  json check = {{"firmware_version", text(in.firmware)},
                {"release_firmware_version", ToUtf8(k.firmwareVersion)},
                {"color_data_version", text(in.colorData.version)},
                {"color_data_checksum", text(in.colorData.checksum)}};
  const auto finish = [&](int code, const char* finding) {
    check["finding"] = finding;
    doc["check"] = std::move(check);
    return Finish(code, std::move(doc));
  };
  switch (in.finding) {
    case Finding::kCurrent:
      Say("current: " + shown + ", " + ToUtf8(in.colorData.version->text) + " " +
          ToUtf8(in.colorData.checksum->text));
      return finish(kExitOk, "current");
    case Finding::kColorDataDue:
      return finish(kExitUpdateDue, "color_data_due");
    case Finding::kOtherModel:
      return finish(kExitWrongModel, "wrong_model");
    case Finding::kNewer:
      Say("newer: " + shown);
      return finish(kExitOk, "newer");
    case Finding::kUpdateDue:
    case Finding::kPrinterError:
      break;
  }
  return finish(kExitUpdateDue, "update_due");
}

// A history record as the document's own dump would place it in its
// "records": four spaces in (a JSON text holds no raw line end).
std::string RecordInDocument(const json& record, bool first) {
  std::string text = record.dump(2, ' ', false, json::error_handler_t::replace);
  std::string indented = first ? "\n    " : ",\n    ";
  for (char c : text) {
    indented += c;
    if (c == '\n') indented += "    ";
  }
  return indented;
}

// A history record as one line for people.
std::string RecordLine(const json& r) {
  const auto field = [&](const json& v) { return v.is_string() ? v.get<std::string>() : "-"; };
  const json& fw = r.value("firmware", json::object());
  const json& pr = r.value("printer", json::object());
  return field(r.value("time", json())) + "  " + field(r.value("program", json())) + "  " +
         field(pr.value("name", json())) + " (" + field(pr.value("port", json())) + ")  serial " +
         field(r.value("serial_number", json())) + "  " + field(fw.value("before", json())) +
         " -> " + field(fw.value("after", json())) + "  " + field(r.value("result", json())) + "\n";
}

// The history is read and its document written as a stream, a record at a
// time: a history of any length fits in a 32-bit process.
int Command::History() {
  const std::string location = s_.platform.history.Location();
  // Standard output is written in pieces of about this size.
  constexpr std::size_t kFlushAt = 1 << 16;
  std::string out;
  const auto emit = [&](std::string_view text) {
    out.append(text);
    if (out.size() >= kFlushAt) {
      s_.console.Out(out);
      out.clear();
    }
  };
  if (o_.json) {
    std::string head =
        Dump({{"schema", history::kSchemaVersion}, {"verb", o_.verb}, {"location", location}});
    head.resize(head.rfind('}'));  // "...\n}\n": the object stays open
    while (!head.empty() && head.back() == '\n') head.pop_back();
    emit(head + ",\n  \"records\": [");
  }
  std::size_t count = 0;
  std::vector<std::size_t> damaged;
  history::HistoryReader reader(
      [&](json&& r) {
        emit(o_.json ? RecordInDocument(r, count == 0) : RecordLine(r));
        ++count;
      },
      [&](std::size_t line) {
        damaged.push_back(line);
        s_.console.Err("tkstat: line " + std::to_string(line) +
                       " of the history is damaged; skipped\n");
      });
  std::string why;
  const HistoryRead read =
      s_.platform.history.Read([&](std::string_view piece) { reader.Feed(piece); }, &why);
  reader.Finish();

  int code = kExitOk;
  json tail = {{"damaged_lines", damaged}};
  if (read == HistoryRead::kUnreadable) {
    code = kExitHistoryUnreadable;
    s_.console.Err("tkstat: " + why + "\n");
    tail["error"] = why;
  } else if (count == 0 && !o_.json) {
    emit("No updates are recorded in " + location + ".\n");
  }
  tail["result"] = ResultOfCode(code);
  if (o_.json) {
    tail["exit_code"] = code;
    emit(count == 0 ? "]" : "\n  ]");
    std::string rest = Dump(tail);
    emit("," + rest.substr(rest.find('{') + 1));
  }
  if (!out.empty()) s_.console.Out(out);
  return code;
}

// The verbs and their options, parsed into `o`.
void DeclareVerbs(CLI::App& app, Options& o) {
  app.set_version_flag("--version", "tkstat " TK_PROJECT_VERSION);
  app.require_subcommand(1);
  // Before the verb as well as after it.
  app.add_flag("--json", o.json, "one JSON document on standard output");
  const auto verb = [&](const char* name, const char* about, bool printer) {
    CLI::App* sub = app.add_subcommand(name, about);
    sub->add_flag("--json", o.json, "one JSON document on standard output");
    if (printer) {
      // "--printer --json" lacks the name; it does not name a printer "--json".
      sub->add_option("--printer", o.printer, "the printer's device name")
          ->check(
              [](const std::string& value) -> std::string {
                for (const char* option :
                     {"--json", "--printer", "--yes", "--allow-older", "--help", "--version"}) {
                  if (value == option) return "--printer needs a name before " + value;
                }
                return {};
              },
              "NAME");
    }
    sub->callback([&o, name] { o.verb = name; });
    return sub;
  };
  verb("list", "the installed printers, and whether each is usable", false);
  verb("status", "the printer's status", true);
  verb("info", "firmware, serial number, media, resolutions, colour data", true);
  verb("counters", "every counter", true);
  CLI::App* update = verb("update", "the firmware and colour-data update", true);
  update->add_flag("--yes", o.yes, "do not ask before starting");
  update->add_flag("--allow-older", o.allowOlder,
                   "install this release even where the printer's firmware is newer");
  verb("history", "the updates made on this PC by this user", false);
  verb("check",
       "whether the printer needs this release: 0 and a line when it does not, 12 when it does",
       true);
}

bool IsVerb(const CLI::App& app, const std::string& word) {
  const std::vector<const CLI::App*> verbs = app.get_subcommands({});
  return std::any_of(verbs.begin(), verbs.end(),
                     [&](const CLI::App* sub) { return sub->get_name() == word; });
}

// Where --json appears anywhere (even where the parser would have taken it
// as a value, or given a value itself).
bool WantsJson(const std::vector<std::string>& given) {
  return std::any_of(given.begin(), given.end(), [](const std::string& a) {
    return a == "--json" || a.starts_with("--json=");
  });
}

// The verb of a command line: its first word that names one, wherever the
// options stand.
std::optional<std::string> VerbOf(const CLI::App& app, const std::vector<std::string>& given) {
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--printer") {
      ++i;
    } else if (IsVerb(app, given[i])) {
      return given[i];
    }
  }
  return std::nullopt;
}

// What the parser would say less well: a word where the verb belongs that
// names none, and an option given without a verb that is not one of
// tkstat's own (the parser would only ask for a verb).
void CheckVerb(const CLI::App& app, const std::vector<std::string>& given) {
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string& word = given[i];
    if (word == "--printer") {
      ++i;
      continue;
    }
    if (word.empty() || word.front() == '-') continue;
    if (!IsVerb(app, word)) {
      throw CLI::ParseError("unknown verb \"" + word + "\"", CLI::ExitCodes::ExtrasError);
    }
    return;
  }
  for (const std::string& word : given) {
    if (word.starts_with("-") && word != "--json" && word != "--help" && word != "-h" &&
        word != "--version") {
      throw CLI::ParseError("unknown option \"" + word + "\"", CLI::ExitCodes::ExtrasError);
    }
  }
}

// A command line that does not parse: the reason on standard error, and
// the document where --json appears anywhere.
int UsageError(const CLI::App& app, const CLI::ParseError& e, const std::vector<std::string>& given,
               Console& console) {
  console.Err(std::string("tkstat: ") + e.what() + " (tkstat --help shows the usage)\n");
  if (WantsJson(given)) {
    const std::optional<std::string> verb = VerbOf(app, given);
    json doc = {{"schema", history::kSchemaVersion},
                {"verb", verb ? json(*verb) : json(nullptr)},
                {"error", e.what()},
                {"result", ResultOfCode(kExitUsage)}};
    if (verb == "update") AddUpdateFields(doc);
    doc["exit_code"] = kExitUsage;
    console.Out(Dump(doc));
  }
  return kExitUsage;
}

int RunVerb(Services& services, const Options& o) {
  Command command(services, o);
  try {
    if (o.verb == "list") return command.List();
    if (o.verb == "status") return command.Status();
    if (o.verb == "info") return command.Info();
    if (o.verb == "counters") return command.Counters();
    if (o.verb == "update") return command.Update();
    if (o.verb == "check") return command.Check();
    return command.History();
  } catch (const LibraryUnbound& e) {
    // The library could not be bound: said as the window would say it.
    services.window.Ask(e.said, MessageButtons::kOk);
    services.window.FinishOutput();
    if (o.json) {
      services.console.Out(Dump(json({{"schema", history::kSchemaVersion},
                                      {"verb", o.verb},
                                      {"error", ToUtf8(e.said)},
                                      {"result", ResultOfCode(kExitLibraryError)},
                                      {"exit_code", kExitLibraryError}})));
    }
    return kExitLibraryError;
  }
}

}  // namespace

int Run(const std::vector<updtool::Text>& args, Platform& platform, ConsoleWindow& window,
        const ToolConstants& constants) {
  Services services{platform, window, *platform.console, constants};
  CLI::App app{"tkstat: reads a printer's state and updates its firmware and colour data",
               "tkstat"};
  Options o;
  DeclareVerbs(app, o);

  std::vector<std::string> utf8;
  for (auto it = args.rbegin(); it != args.rend(); ++it) utf8.push_back(ToUtf8(*it));
  // The parser consumes its vector: what a failed parse reports is judged
  // on the command line as given.
  const std::vector<std::string> given(utf8.rbegin(), utf8.rend());
  try {
    CheckVerb(app, given);
    app.parse(utf8);
  } catch (const CLI::CallForHelp&) {
    // Help is text; asked for with --json, the text comes in a document.
    if (WantsJson(given)) {
      const std::optional<std::string> verb = VerbOf(app, given);
      services.console.Out(Dump(json({{"schema", history::kSchemaVersion},
                                      {"verb", verb ? json(*verb) : json(nullptr)},
                                      {"result", "help"},
                                      {"help", app.help()},
                                      {"exit_code", kExitOk}})));
    } else {
      services.console.Out(app.help());
    }
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    services.console.Out(std::string("tkstat ") + TK_PROJECT_VERSION + "\n");
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    return UsageError(app, e, given, services.console);
  }
  return RunVerb(services, o);
}

}  // namespace updtool::cli
