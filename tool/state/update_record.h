// What one update did, as the tool saw it: kept while START runs, then
// appended to the update history and, in the console tool, reported.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/tool_state.h"

namespace updtool {

enum class StepOutcome : std::uint8_t { kDone, kFailed };

// What came of the print-position carry-over: carried, or why not.
enum class PposCarry : std::uint8_t {
  kCarried,
  kNotAsked,              // start-up did not ask for it: nothing was sent
  kOtherVersion,          // the printer does not report a version it applies to
  kNoResolution,          // the vertical resolution could not be read, or is 0
  kAdjustmentUnreadable,  // the stored adjustment could not be read
  kDoesNotFit,            // the new value does not fit the four-character field
  kWriteRefused,          // the library reported the write not delivered
  kReadBackUnreadable,    // the value could not be read back after the write
  kReadBackDiffers,       // the value read back is not the one written
};
// "carried", or why not in a few words ("the write was refused").
const char* PposCarryReason(PposCarry carry);

// The steps of an update as the record names them, in the order they run
// (the update's plan, plan/update_plan.cpp).
inline constexpr char kStepDataFiles[] = "data_files";
inline constexpr char kStepRewriteMode[] = "rewrite_mode";
inline constexpr char kStepFirmwareTransmit[] = "firmware_transmit";
inline constexpr char kStepRestart[] = "restart";
inline constexpr char kStepFirmwareVersion[] = "firmware_version";
inline constexpr char kStepColorTable1[] = "color_table_1";
inline constexpr char kStepColorTable2[] = "color_table_2";
inline constexpr char kStepPrintPosition[] = "print_position";

struct UpdateStep {
  std::string name;  // one of kStep...
  StepOutcome outcome = StepOutcome::kDone;
  Text detail;  // why it failed, in the tool's words
};

// A colour-data table as the printer gave it back.
struct TableReadBack {
  Text file;  // the table's data file, which is also its version
  Text version;
  Text checksum;
  bool read = false;  // false: the update did not reach this table
};

enum class UpdateResult : std::uint8_t {
  kRunning,  // not finished yet
  kDone,     // everything written and confirmed
  kStopped,  // stopped at a failed step
  kEnded,    // ended with END (or the close command acting as END) midway
};

struct UpdateRecord {
  std::string program;  // the program that ran it
  std::string timeUtc;  // when START's status query was accepted, ISO 8601
  Text device;          // the printer's device name
  Text port;
  Text serialNumber;  // empty when the printer did not say
  Text firmwareBefore;
  Text firmwareAfter;  // empty unless the version was read back
  bool colorDataOnly = false;
  bool downgrade = false;  // the printer's firmware was newer, and the user chose to go back
  std::array<TableReadBack, 2> tables{};
  // What came of the print-position carry-over; nothing when start-up did
  // not ask for it.
  std::optional<PposCarry> printPosition;
  std::vector<UpdateStep> steps;
  UpdateResult result = UpdateResult::kRunning;
  Text message;  // the message line at the end
  std::uint64_t durationMs = 0;

  // The first step that failed, or null.
  const UpdateStep* FailedStep() const {
    for (const UpdateStep& s : steps) {
      if (s.outcome == StepOutcome::kFailed) return &s;
    }
    return nullptr;
  }
};

// Where finished records go: the update history. Writing one never stops
// or changes an update; a record that cannot be written is reported by the
// implementation and dropped.
class UpdateHistory {
 public:
  virtual ~UpdateHistory() = default;
  // The time now, UTC, ISO 8601 ("2026-12-12T21:45:44Z").
  virtual std::string UtcNow() = 0;
  virtual void Append(const UpdateRecord& record) = 0;
};

}  // namespace updtool
