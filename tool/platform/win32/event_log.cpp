#include "platform/win32/event_log.h"

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "hrupdater_events.h"  // made by windmc from hrupdater_events.mc

namespace updtool::win32 {
namespace {

// The message table's ID of an event: its severity in the top two bits
// (as windmc gives them), then the ID Event Viewer shows.
constexpr DWORD MessageId(EventId id) {
  DWORD severity = 0;
  switch (TypeOf(id)) {
    case EventType::kInformation:
      severity = 1;
      break;
    case EventType::kWarning:
      severity = 2;
      break;
    case EventType::kError:
      severity = 3;
      break;
  }
  return severity << 30 | static_cast<DWORD>(id);
}

// The message file and the code say the same of every event.
static_assert(MessageId(EventId::kUpdateStarted) == MSG_UPDATE_STARTED);
static_assert(MessageId(EventId::kUpdateDone) == MSG_UPDATE_DONE);
static_assert(MessageId(EventId::kAlreadyCurrent) == MSG_ALREADY_CURRENT);
static_assert(MessageId(EventId::kOtherModel) == MSG_OTHER_MODEL);
static_assert(MessageId(EventId::kNewerKept) == MSG_NEWER_KEPT);
static_assert(MessageId(EventId::kDataFileRefused) == MSG_DATA_FILE_REFUSED);
static_assert(MessageId(EventId::kNoPrinter) == MSG_NO_PRINTER);
static_assert(MessageId(EventId::kBusy) == MSG_BUSY);
static_assert(MessageId(EventId::kStopped) == MSG_STOPPED);
static_assert(MessageId(EventId::kEndedMidway) == MSG_ENDED_MIDWAY);
static_assert(MessageId(EventId::kPrinterError) == MSG_PRINTER_ERROR);
static_assert(MessageId(EventId::kLibraryError) == MSG_LIBRARY_ERROR);
static_assert(MessageId(EventId::kPrintPositionNotCarried) == MSG_PRINT_POSITION_NOT_CARRIED);

WORD TypeWord(EventType type) {
  switch (type) {
    case EventType::kInformation:
      return EVENTLOG_INFORMATION_TYPE;
    case EventType::kWarning:
      return EVENTLOG_WARNING_TYPE;
    case EventType::kError:
      return EVENTLOG_ERROR_TYPE;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

std::string Failed(const char* call) {
  return std::string(call) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// The process's user, as Windows' own events carry it; none when the token
// cannot be read (the event is written without a user).
std::vector<BYTE> ProcessUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
  CloseHandle(token);
  return user;
}

}  // namespace

bool Win32EventLog::Report(const Event& event, std::string* why) {
  // Without the source registered (a copied folder) the event is written
  // all the same; Event Viewer then shows the strings without the sentence.
  HANDLE source = RegisterEventSourceW(nullptr, kEventSource);
  if (source == nullptr) {
    *why = Failed("RegisterEventSource");
    return false;
  }
  std::array<std::wstring, kEventFieldCount> texts;
  std::array<LPCWSTR, kEventFieldCount> strings{};
  for (std::size_t i = 0; i < kEventFieldCount; ++i) {
    texts[i].assign(event.strings[i].begin(), event.strings[i].end());
    strings[i] = texts[i].c_str();
  }
  const std::vector<BYTE> user = ProcessUser();
  const PSID sid =
      user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
  const bool written = ReportEventW(source, TypeWord(event.type), 0, MessageId(event.id), sid,
                                    static_cast<WORD>(strings.size()), 0, strings.data(), nullptr);
  if (!written) *why = Failed("ReportEvent");
  DeregisterEventSource(source);
  return written;
}

}  // namespace updtool::win32
