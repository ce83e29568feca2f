/*
 * Implements the Windows platform services: printer lists and queries through the spooler,
 * conversions between UTF-16 text and the ANSI code page, a tick clock, file access, and library
 * loading from the program folder. Text holds UTF-16 as char16_t and is cast to and from wchar_t,
 * which Windows also keeps as 16-bit units. Printer handles cross the interface as PrinterHandle
 * values and are cast back to HANDLE for each spooler call.
 */
#include "platform/win32/services.h"

#include <windows.h>
#include <winspool.h>
// Spooler::OpenPrinter, not the API macro.
#undef OpenPrinter

#include <string>
#include <vector>

#include "win32/safe_load.h"

namespace updtool::win32 {
namespace {

const wchar_t* W(const Text& t) {
  return reinterpret_cast<const wchar_t*>(t.c_str());
}
Text FromW(const wchar_t* s, std::size_t n) {
  return Text(reinterpret_cast<const char16_t*>(s), n);
}

class Win32File final : public ReadableFile {
 public:
  explicit Win32File(HANDLE h) : h_(h) {}
  ~Win32File() override { CloseHandle(h_); }
  std::int64_t Length() override {
    LARGE_INTEGER size{};
    // A size that cannot be read reports as 0.
    return GetFileSizeEx(h_, &size) ? size.QuadPart : 0;
  }
  bool Read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      // Reads at most 1 MiB (1u << 20) at a time so each count fits a DWORD; a 3 MiB span takes
      // three reads.
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 20));
      DWORD got = 0;
      // got == 0 is end of file; stopping there ends the loop on a file shorter than the span.
      if (!ReadFile(h_, into.data() + done, want, &got, nullptr) || got == 0) break;
      done += got;
    }
    // Unread bytes are zeroed so no stale data remains, and false reports the shortfall.
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(done), into.end(), std::uint8_t{0});
    return done == into.size();
  }

 private:
  HANDLE h_;
};

}  // namespace

std::vector<Text> Win32Spooler::DeviceNames() {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // This first call only asks for the buffer size, returned in needed.
  EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::vector<Text> names;
  // No printers, or a failing second call, gives an empty list.
  if (needed == 0 || !EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) {
    return names;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // A null name becomes empty text, so count entries always give count names.
    const wchar_t* name = info[i].pPrinterName != nullptr ? info[i].pPrinterName : L"";
    names.push_back(FromW(name, wcslen(name)));
  }
  return names;
}

bool Win32Spooler::OpenPrinter(const std::string& name, PrinterHandle* handle) {
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &h, nullptr) || h == nullptr) return false;
  *handle = reinterpret_cast<PrinterHandle>(h);
  return true;
}

std::uint32_t Win32Spooler::Info5Size(PrinterHandle handle) {
  DWORD needed = 0;
  // With no buffer, GetPrinterA fails but sets needed to the size level 5 requires; it stays 0
  // when the handle gives nothing.
  GetPrinterA(reinterpret_cast<HANDLE>(handle), 5, nullptr, 0, &needed);
  return needed;
}

bool Win32Spooler::GetInfo5(PrinterHandle handle, std::uint32_t size, PrinterInfo5* info) {
  // The buffer must hold at least the fixed record before its fields are read.
  if (size < sizeof(PRINTER_INFO_5A)) return false;
  std::vector<BYTE> buffer(size);
  DWORD needed = size;
  if (!GetPrinterA(reinterpret_cast<HANDLE>(handle), 5, buffer.data(), size, &needed)) {
    return false;
  }
  const auto* record = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
  // The strings point into buffer, so the port name is copied before buffer is freed.
  info->portName = record->pPortName != nullptr ? record->pPortName : "";
  info->attributes = record->Attributes;
  return true;
}

void Win32Spooler::ClosePrinter(PrinterHandle handle) {
  ::ClosePrinter(reinterpret_cast<HANDLE>(handle));
}

std::string Win32Spooler::ToHostCodePage(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* w = reinterpret_cast<const wchar_t*>(text.data());
  // The first call measures the output in bytes and the second fills it; a failed measurement
  // leaves an empty string.
  const int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  }
  return out;
}

Text Win32Spooler::FromHostCodePage(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  }
  return FromW(out.c_str(), out.size());
}

void Win32Clock::Sleep(std::uint32_t ms) {
  ::Sleep(ms);
}
std::uint64_t Win32Clock::NowMs() {
  // Milliseconds since start-up, in 64 bits so the count does not wrap.
  return GetTickCount64();
}

std::wstring ExecutableDirectory() {
  const std::wstring folder = tk::win32::ProgramFolder();
  // Falls back to the current directory when the program folder is unknown.
  return folder.empty() ? L"." : folder;
}

Text Win32Files::ToolDirectory() {
  const std::wstring dir = ExecutableDirectory();
  return FromW(dir.c_str(), dir.size());
}

PathKind Win32Files::KindOf(const Text& path) {
  const DWORD attributes = GetFileAttributesW(W(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNothing;
  // Folders and devices are not regular files to read.
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0
             ? PathKind::kOther
             : PathKind::kRegularFile;
}

std::unique_ptr<ReadableFile> Win32Files::OpenForRead(const Text& path) {
  // Read sharing only: the open fails while another process has it open for writing, and nobody
  // can write it while it is read.
  HANDLE h = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32File>(h);
}

ModuleHandle Win32Loader::Load(const char* fileName) {
  return tk::win32::LoadFromProgramOrSystemFolder(fileName);
}

EntryAddress Win32Loader::Find(ModuleHandle module, const char* name) {
  return reinterpret_cast<EntryAddress>(GetProcAddress(static_cast<HMODULE>(module), name));
}

std::string Win32Loader::MissingFile(const char* fileName) {
  // TkStat.dll refuses to load without the printer's language monitor.
  static constexpr char kMonitor[] = "TKMON.DLL";
  // Only the library file gets the deeper check; for any other file its own name is what is
  // missing.
  if (lstrcmpiA(fileName, kLibraryFile) != 0) return fileName;
  std::wstring path = tk::win32::ProgramFolder() + L'\\';
  for (const char* c = fileName; *c != '\0'; ++c) path += static_cast<wchar_t>(*c);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // When the library file itself is absent, it is what is missing.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return fileName;
  }
  // The library is present, so its load failed; if the monitor loads, the library is named,
  // otherwise the monitor is.
  if (HMODULE monitor = tk::win32::LoadFromProgramOrSystemFolder(kMonitor)) {
    FreeLibrary(monitor);
    return fileName;
  }
  return kMonitor;
}

}  // namespace updtool::win32
