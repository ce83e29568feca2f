// The library's table of entries (tkstat_entries.inc) as constants: the
// rows are checked here at compile time, and the library takes the value an
// entry returns when it fails early from here, by the name of the function
// the entry enters.
#pragma once

#include <cstdint>
#include <string_view>

#include "tkstat.h"

namespace tkstat {

struct EntryRow {
  std::int32_t ordinal;
  std::string_view name;
  std::string_view core;
  bool defines;  // TkStat_<core> is defined from this row
  std::string_view shape;
  std::int32_t failure;
  bool tool;
};

inline constexpr EntryRow kEntryTable[] = {
#define TKSTAT_ENTRY(ordinal, name, core, def, shape, failure, tool) \
  {ordinal, #name, #core, def != 0, #shape, failure, tool != 0},
#include "tkstat_entries.inc"
#undef TKSTAT_ENTRY
};

namespace entry_checks {

// Each check gives the ordinal of the first row that breaks it, 0 when none
// does, so that a failed assertion names the row.

// Every row has an ordinal and a name of its own.
consteval std::int32_t RepeatedOrdinalOrName() {
  for (const EntryRow& a : kEntryTable) {
    for (const EntryRow& b : kEntryTable) {
      if (&a != &b && (a.ordinal == b.ordinal || a.name == b.name)) return b.ordinal;
    }
  }
  return 0;
}

// The rows of one core (an Rn name and its plain twin) enter the same
// function: the same shape and the same failure value.
consteval std::int32_t TwinDisagrees() {
  for (const EntryRow& a : kEntryTable) {
    for (const EntryRow& b : kEntryTable) {
      if (a.core == b.core && (a.shape != b.shape || a.failure != b.failure)) return b.ordinal;
    }
  }
  return 0;
}

// The def row of a core is the row named after it, and every core has one:
// one definition of TkStat_<core>, whatever the order of the rows.
consteval std::int32_t DefRowWrong() {
  for (const EntryRow& row : kEntryTable) {
    if (row.defines != (row.name == row.core)) return row.ordinal;
    int defs = 0;
    for (const EntryRow& other : kEntryTable) defs += other.core == row.core && other.defines;
    if (defs != 1) return row.ordinal;
  }
  return 0;
}

static_assert(RepeatedOrdinalOrName() == 0, "two entries share an ordinal or a name");
static_assert(TwinDisagrees() == 0, "entries of one core differ in shape or failure value");
static_assert(DefRowWrong() == 0, "def must be 1 exactly on the row whose name is its core");

}  // namespace entry_checks

// The failure value of the entries that enter `core`. Only a core of the
// table compiles.
consteval std::int32_t EntryFailure(std::string_view core) {
  for (const EntryRow& row : kEntryTable) {
    if (row.core == core) return row.failure;
  }
  throw "no entry of the table enters this function";
}

}  // namespace tkstat
