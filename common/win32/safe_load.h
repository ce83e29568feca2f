// Loading a DLL from the program's own folder or the system folder only,
// never from the current folder or PATH: a DLL of the same name planted
// there must never load into a process that writes printer firmware. Used
// by TkStat.dll for the monitor and by the tool for tkstat.dll.
#pragma once

#include <windows.h>

#include <string>

namespace tk::win32 {

// LoadLibraryEx's search flags, named here because older headers lack them.
inline constexpr DWORD kSearchApplicationDir = 0x00000200;  // LOAD_LIBRARY_SEARCH_APPLICATION_DIR
inline constexpr DWORD kSearchSystem32 = 0x00000800;        // LOAD_LIBRARY_SEARCH_SYSTEM32

// `folder` (without a trailing separator), "\" and `fileName`, loaded by that
// full path; null when it is not there.
inline HMODULE LoadFromFolder(std::wstring folder, const char* fileName) {
  if (folder.empty()) return nullptr;
  folder += L'\\';
  for (const char* c = fileName; *c != '\0'; ++c) folder += static_cast<wchar_t>(*c);
  return LoadLibraryExW(folder.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The folder of the running program, without a trailing separator.
inline std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// `fileName` (a plain name) from the program's folder, else the system
// folder; null when neither has it.
inline HMODULE LoadFromProgramOrSystemFolder(const char* fileName) {
  HMODULE module = LoadLibraryExA(fileName, nullptr, kSearchApplicationDir | kSearchSystem32);
  if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;

  // Systems without the search flags: the two folders by full path.
  module = LoadFromFolder(ProgramFolder(), fileName);
  if (module != nullptr) return module;
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  return n > 0 && n < MAX_PATH ? LoadFromFolder(std::wstring(system, n), fileName) : nullptr;
}

}  // namespace tk::win32
