/* TkStat: the printer status and command library ("Printer Status API").
 *
 * Register a port name with PortInitialize (or RnInitialize) and pass the
 * handle it returns first to every other entry. Any thread may call: the
 * library keeps one set of buffers for all callers, and each entry holds it
 * from its request to its reply, so concurrent calls wait for each other.
 *
 * Results: queries return a number or -1 on a failed exchange; GetStatus
 * returns a status code (TKSTAT_FAILURE on failure); writes return the
 * monitor's result (non-zero success, 0 failure), or their own early-failure
 * value when an earlier piece fails (see each entry).
 */
#ifndef TKSTAT_H
#define TKSTAT_H

#include <stdint.h>

#ifdef _WIN32
#define TKSTAT_CALL __stdcall
typedef wchar_t TkWChar; /* UTF-16 */
#else
#define TKSTAT_CALL
#ifdef __cplusplus
typedef char16_t TkWChar;
#else
#include <uchar.h>
typedef char16_t TkWChar;
#endif
#endif

#if defined(TKSTAT_BUILDING) && !defined(_WIN32)
#define TKSTAT_API __attribute__((visibility("default")))
#else
#define TKSTAT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes: one class bit (16..20) and one member bit (0..9). */
#define TKSTAT_FAILURE ((int32_t)0x80000000u)
#define TKSTAT_READY 0x10001            /* plain 0 */
#define TKSTAT_READY_1 0x10002          /* plain 1 */
#define TKSTAT_READY_2 0x10004          /* plain 2 */
#define TKSTAT_STATE_1100 0x10008       /* plain 1100 */
#define TKSTAT_MEDIA_REQUEST 0x10010    /* plain 1200: the printer asks for media */
#define TKSTAT_STATE_500 0x10020        /* plain 500 */
#define TKSTAT_STATE_510 0x10040        /* plain 510 */
#define TKSTAT_STATE_1000 0x20001       /* plain 1000 */
#define TKSTAT_STATE_1300 0x20002       /* plain 1300 */
#define TKSTAT_STATE_1400 0x20004       /* plain 1400 */
#define TKSTAT_STATE_1500 0x20008       /* plain 1500 */
#define TKSTAT_STATE_1600 0x20010       /* plain 1600 */
#define TKSTAT_STATE_1010 0x20020       /* plain 1010 */
#define TKSTAT_ERROR_2000 0x40001       /* plain 2000 */
#define TKSTAT_ERROR_2100 0x40002       /* plain 2100 */
#define TKSTAT_ERROR_2200 0x40004       /* plain 2200 */
#define TKSTAT_ERROR_2300 0x40008       /* plain 2300 */
#define TKSTAT_ERROR_2400 0x40010       /* plain 2400 */
#define TKSTAT_ERROR_2500 0x40020       /* plain 2500 */
#define TKSTAT_ERROR_2600 0x40040       /* plain 2600 */
#define TKSTAT_ERROR_2700 0x40080       /* plain 2700 */
#define TKSTAT_ERROR_2800 0x40100       /* plain 2800 */
#define TKSTAT_ERROR_2610 0x40200       /* plain 2610 */
#define TKSTAT_SYSTEM_ERROR 0x80001     /* plain 3000 */
#define TKSTAT_UPDATE_MODE_1 0x100001   /* FU1: firmware-update mode entered */
#define TKSTAT_UPDATE_MODE_2 0x100002   /* FU2 */
#define TKSTAT_UPDATE_MODE_3 0x100004   /* FU3 */
#define TKSTAT_UPDATE_MODE_101 0x100008 /* FU101 */
#define TKSTAT_UPDATE_MODE_200 0x100010 /* FU200 */
#define TKSTAT_UPDATE_MODE_300 0x100020 /* FU300 */

/* Transport. PortInitialize returns -1 for a name of TKSTAT_PORT_NAME_UNITS
 * (20) or more units or when all 10 slots hold other names. A handle that
 * was not returned by PortInitialize fails every exchange. */
#define TKSTAT_PORT_NAME_UNITS 20 /* a port name's units with its terminator */
TKSTAT_API int32_t TKSTAT_CALL PortInitialize(const TkWChar* portName);
TKSTAT_API int32_t TKSTAT_CALL RnInitialize(const TkWChar* portName);
TKSTAT_API int32_t TKSTAT_CALL SetCommand(int32_t port, const void* data, int32_t length);
TKSTAT_API int32_t TKSTAT_CALL RnSetCommand(int32_t port, const void* data, int32_t length);
/* reply must hold replyCapacity + 1 bytes (a zero byte follows the reply). */
TKSTAT_API int32_t TKSTAT_CALL RnGetCommand(int32_t port, const void* request,
                                            int32_t requestLength, void* reply,
                                            int32_t replyCapacity, int32_t* replyLength);
/* Returns the payload bytes copied (at most dataCapacity), or -1: a failed
 * exchange, or a null data or negative capacity (nothing is sent then). */
TKSTAT_API int32_t TKSTAT_CALL GetCommandEX(int32_t port, const void* request,
                                            int32_t requestLength, void* data,
                                            int32_t dataCapacity);
TKSTAT_API int32_t TKSTAT_CALL RnGetCommandEX(int32_t port, const void* request,
                                              int32_t requestLength, void* data,
                                              int32_t dataCapacity);

/* Status. */
TKSTAT_API int32_t TKSTAT_CALL GetStatus(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetStatus(int32_t port);

/* Number queries: the number, 0 when the reply holds none, -1 on failure. */
TKSTAT_API int32_t TKSTAT_CALL GetPQTY(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetPQTY(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetCounterL(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetCounterL(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetCounterA(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetCounterA(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetCounterB(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetCounterB(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetCounterMatte(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetCounterM(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetCounterP(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetResolutionH(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetResolutionH(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetResolutionV(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetResolutionV(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetFreeBuffer(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetFreeBuffer(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetMediaCounter(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetMediaCounter(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL GetMediaCounter_R(int32_t port); /* less 50, never below 0 */
TKSTAT_API int32_t TKSTAT_CALL GetMediaIdSetInfo(int32_t port); /* -1 also when none */
TKSTAT_API int32_t TKSTAT_CALL GetMediaColorOffset(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnGetMediaColorOffset(int32_t port);

/* Text queries: text must hold 4089 bytes to take any reply. Return the
 * text's length less one (GetColorDataVersion: the length; GetMediaLotNo:
 * 20; GetMedia copies from the text's third byte), or -1 on failure. */
TKSTAT_API int32_t TKSTAT_CALL GetFirmwVersion(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL RnGetVersion(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL GetSensorInfo(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL RnGetSensorInfo(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL GetMedia(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL RnGetMedia(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL GetSerialNo(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL RnGetSerialNo(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL GetMediaLotNo(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL RnGetMediaLotNo(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL GetColorDataVersion(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL RnGetColorDataVersion(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL GetColorDataChecksum(int32_t port, char* text);
TKSTAT_API int32_t TKSTAT_CALL RnGetColorDataChecksum(int32_t port, char* text);

/* Writes. One-piece writes return the monitor's result. */
TKSTAT_API int32_t TKSTAT_CALL SetClearCounterA(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnSetClearCounterA(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL SetClearCounterB(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnSetClearCounterB(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL SetClearCounterM(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL SetFirmwUpdateMode(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnSetFirmwUpdateMode(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL SetColorDataClear(int32_t port);
TKSTAT_API int32_t TKSTAT_CALL RnSetColorDataClear(int32_t port);
/* Values 0..99,999,999. Early failure: SetCounterP 0, the modes -1. */
TKSTAT_API int32_t TKSTAT_CALL SetCounterP(int32_t port, int32_t value);
TKSTAT_API int32_t TKSTAT_CALL SetCutterMode(int32_t port, int32_t mode);
TKSTAT_API int32_t TKSTAT_CALL SetRetentionMode(int32_t port, int32_t mode);
/* Data sent in one piece from the caller's buffer. Early failure: -1. */
TKSTAT_API int32_t TKSTAT_CALL SetFirmwDataWrite(int32_t port, const void* data, int32_t length);
TKSTAT_API int32_t TKSTAT_CALL RnSetFirmwDataWrite(int32_t port, const void* data, int32_t length);
TKSTAT_API int32_t TKSTAT_CALL SetColorDataWrite(int32_t port, const void* data, int32_t length);
TKSTAT_API int32_t TKSTAT_CALL RnSetColorDataWrite(int32_t port, const void* data, int32_t length);
/* Sent in 16-byte blocks, the last one filled with zeros. Early failure: 1. */
TKSTAT_API int32_t TKSTAT_CALL SetColorDataVersion(int32_t port, const void* data, int32_t length);
TKSTAT_API int32_t TKSTAT_CALL RnSetColorDataVersion(int32_t port, const void* data,
                                                     int32_t length);

#ifdef __cplusplus
}
#endif

#endif /* TKSTAT_H */
