// Run-time loading of a module beside the running program, for the tests
// that bind the built library as its callers do.
#pragma once

#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace tkstat::testing {

#if defined(_WIN32)
using Module = HMODULE;
inline constexpr const char* kLibraryFile = "TkStat.dll";
inline constexpr const char* kMonitorFile = "TKMON.DLL";
#else
using Module = void*;
inline constexpr const char* kLibraryFile = "libtkstat.so";
inline constexpr const char* kMonitorFile = "libtkmon.so";
#endif

// The running program's folder, ending in a separator.
inline std::string ProgramDirectory() {
  char path[4096] = {};
#if defined(_WIN32)
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of("\\/") + 1);
#else
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string p(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return p.substr(0, p.rfind('/') + 1);
#endif
}

inline Module Open(const std::string& file) {
#if defined(_WIN32)
  return LoadLibraryA(file.c_str());
#else
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

inline void* Find(Module m, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(m, name));
#else
  return dlsym(m, name);
#endif
}

template <typename Fn>
Fn Bind(Module m, const char* name) {
  return reinterpret_cast<Fn>(Find(m, name));
}

// The monitor module and the library from the test program's folder, the
// monitor first so that the library binds that one as it loads. Fails the
// test (callers wrap it in ASSERT_NO_FATAL_FAILURE) when either is missing.
inline void OpenMonitorAndLibrary(Module* monitor, Module* library) {
  const std::string dir = ProgramDirectory();
  *monitor = Open(dir + kMonitorFile);
  *library = Open(dir + kLibraryFile);
  ASSERT_NE(*monitor, nullptr);
  ASSERT_NE(*library, nullptr);
}

inline bool FileExists(const std::string& path) {
#if defined(_WIN32)
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  return access(path.c_str(), F_OK) == 0;
#endif
}

}  // namespace tkstat::testing
