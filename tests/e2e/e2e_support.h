// What the programs run end to end under wine share: printers entered into
// the prefix's spooler registry, the test program's folder, and files read
// whole.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline constexpr wchar_t kPrintersKey[] = L"System\\CurrentControlSet\\Control\\Print\\Printers";

struct Printer {
  std::wstring name;
  std::wstring port;
  DWORD attributes;  // 0x800: bidirectional support; 0x400: offline
};

inline void SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}
inline void SetDword(HKEY key, const wchar_t* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Replaces the installed printers of this prefix by `printers`.
inline void InstallPrinters(const std::vector<Printer>& printers) {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPrintersKey);
  for (const Printer& p : printers) {
    HKEY key = nullptr;
    const std::wstring path = std::wstring(kPrintersKey) + L"\\" + p.name;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    SetString(key, L"Name", p.name);
    SetString(key, L"Port", p.port);
    SetString(key, L"Printer Driver", L"Wine PostScript Driver");
    SetString(key, L"Print Processor", L"wineprint");
    SetString(key, L"Datatype", L"RAW");
    for (const wchar_t* empty :
         {L"Share Name", L"Location", L"Description", L"Parameters", L"Separator File"}) {
      SetString(key, empty, L"");
    }
    SetDword(key, L"Attributes", p.attributes);
    SetDword(key, L"Priority", 1);
    SetDword(key, L"Default Priority", 1);
    SetDword(key, L"Status", 0);
    SetDword(key, L"StartTime", 0);
    SetDword(key, L"UntilTime", 0);
    RegCloseKey(key);
  }
}

// The folder of this test program, where the build puts the programs under
// test, the emulated printer and the data files.
inline std::wstring ProgramDirectory() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/"));
}

// The running test's own folder, `group\<test>` beside this program,
// made if it is not there yet.
inline std::wstring TestFolder(const wchar_t* group) {
  std::wstring folder = ProgramDirectory() + L"\\" + group;
  CreateDirectoryW(folder.c_str(), nullptr);
  const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  folder += L"\\" + std::wstring(name, name + std::strlen(name));
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// The whole file; empty when there is none.
inline std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// ASCII paths and names as the emulator's scenario and the messages take them.
inline std::string Narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) out += static_cast<char>(c);
  return out;
}

}  // namespace e2e
