/* The emulated printer module's own entries, beside MonitorIoControl: a
 * process that loads it configures the printer and reads its state through
 * them, bound by name with these types (decltype(&TkEmu_LoadScenario)).
 * The module includes this header, so a definition that drifts from what
 * the callers bind fails to compile. */
#ifndef TKEMU_H
#define TKEMU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the printer by a new one built from scenario text; 0 on success,
 * -1 when the text does not parse (the printer then fails every call). */
int32_t TkEmu_LoadScenario(const char* text);

/* The printer's state in the state-file form; returns its full length and
 * copies at most capacity - 1 bytes and a terminator; -1 without a printer. */
int32_t TkEmu_StateText(char* buffer, int32_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* TKEMU_H */
