/* The printer language monitor's entry, as TkStat calls it: a monitor
 * module (TKMON.DLL on Windows, libtkmon.so natively) exports
 * MonitorIoControl with this shape, and natively may export MonitorAttach. */
#ifndef TKMON_H
#define TKMON_H

#include <stdint.h>

#ifdef _WIN32
#define TKMON_CALL __stdcall
#define TKMON_EXPORT __declspec(dllexport)
typedef wchar_t TkMonChar; /* UTF-16 */
#else
#define TKMON_CALL
#define TKMON_EXPORT __attribute__((visibility("default")))
#ifdef __cplusplus
typedef char16_t TkMonChar;
#else
#include <uchar.h>
typedef char16_t TkMonChar;
#endif
#endif

#define TKMON_IOCTL_SEND 0x220038      /* send only */
#define TKMON_IOCTL_SEND_READ 0x22003C /* send, then read the reply back */

#ifdef __cplusplus
extern "C" {
#endif

/* Returns non-zero when the exchange succeeded. For a read, up to
 * outCapacity reply bytes go to out and their number to *outCount.
 * A monitor module defines and exports it (TKMON_EXPORT); TkStat binds it
 * at run time through MonitorIoControlFn. Every definition includes this
 * header, so a signature or calling convention that drifts fails to
 * compile instead of corrupting the caller's stack. */
int32_t TKMON_CALL MonitorIoControl(const TkMonChar* port, uint32_t code, const void* in,
                                    uint32_t inLength, void* out, uint32_t outCapacity,
                                    uint32_t* outCount);

#ifndef _WIN32
/* A DLL refuses its load from DllMain; an ELF module cannot refuse its own,
 * so it may export this instead. The library calls it once it has loaded
 * the module: 0 refuses, and the library unloads the module and goes on as
 * if it were missing; any other value, or no such entry, accepts. */
int32_t TKMON_CALL MonitorAttach(void);
typedef int32_t(TKMON_CALL* MonitorAttachFn)(void);
#endif

#ifdef __cplusplus
}
#endif

typedef int32_t(TKMON_CALL* MonitorIoControlFn)(const TkMonChar* port, uint32_t code,
                                                const void* in, uint32_t inLength, void* out,
                                                uint32_t outCapacity, uint32_t* outCount);

#ifdef __cplusplus
#include <type_traits>
/* What the library binds through is exactly the entry's type, convention included. */
static_assert(std::is_same<MonitorIoControlFn, decltype(&MonitorIoControl)>::value,
              "MonitorIoControlFn must point to MonitorIoControl's type");
#endif

#endif /* TKMON_H */
