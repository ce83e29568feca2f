// The emulator's files: scenarios and state as "key = value" lines, and the
// transcript as one tab-separated line per monitor call.
//
// A scenario is written by hand: a '#' at the start of a line or after a
// blank starts a comment; a '#' right after another character is part of
// the value (a path such as C:\jobs\#1). Blanks around a key and a value
// are dropped, blanks inside a value kept ("HR70  1.20"). An unknown key or
// a value its key cannot take is an error naming the line.
//
// Scenario keys:
//   firmware_version, serial, sensor, media_lot          texts
//   media              two letters, then the size ("MD4x6"); the library
//                      drops the letters
//   status (idle plain number), pqty, resolution_h, resolution_v, free_buffer,
//   media_qty, media_id_set, counter_life, counter_a, counter_b,
//   counter_matte, counter_m, counter_p, cutter, retention   32-bit numbers
//   print_pos_adjust   -999 to 999 (a sign and three digits on the wire)
//   boot_loader        0 or 1
//   status_sequence    comma-separated payloads answered to the first status
//                      queries, each followed by a carriage return
//   rewrite_delay_ms, restart_ms, system_error_polls, bytes_per_second,
//   receive_timeout_ms                                   0 to 4294967295
//   fail_exchange, fail_from, power_cut_at               call numbers, 0: none
//   fail_command       the name of the frame whose call fails
//   checksum_override  text answered instead of the table's checksum
//   transcript_file, state_file                          paths
//   strict             1: an unknown command fails its call; 0: it is answered
//                      empty or ignored (recorded as unexpected either way)
//   check_records      1: a firmware image that is not sound S-records fails
//                      its FLASH_PROGRAM call; 0: it is programmed
//
// The state file, which the printer writes itself, holds the lasting state
// (firmware version, settings, counters, tables as
// "table = <version>|<hex data>"), each value as it stands after "= ".
#pragma once

#include <string>
#include <utility>

#include "sim/emulated_printer.h"

namespace sim {

// Optional sign and decimal digits after leading spaces; 0 when none.
std::int32_t ReadDecimal(const std::string& text);

// Parses a scenario over *scenario. On error returns false, leaves
// *scenario as it was and says in *error "<source>:<line>: " and why.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error,
                   const std::string& source = "scenario");
// Reads and parses the scenario file at `path`; the error names the file.
bool LoadScenarioFile(const std::string& path, Scenario* scenario, std::string* error);

// Loads the state saved by SaveState over *state; false when the file
// cannot be read (state unchanged).
bool LoadState(const std::string& path, PrinterState* state);
// Writes the state whole to a new file and renames it over the old one;
// false when any step fails.
bool SaveState(const std::string& path, const PrinterState& state);
std::string StateText(const PrinterState& state);

// "<time ms>\t<port>\t<code hex>\t<result>\t<bytes sent>\t<sent>\t<reply>",
// sent and reply escaped (\xHH for bytes outside printable ASCII and for
// '\'), a sent piece longer than 64 bytes shown by its first 64 and "...".
std::string TranscriptLine(const TranscriptEntry& e);
// False when the line could not be written whole.
bool AppendTranscript(const std::string& path, const TranscriptEntry& e);

// The state file and the transcript file of a scenario; an empty path keeps
// nothing of that kind.
class FileSink final : public PrinterSink {
 public:
  FileSink(std::string statePath, std::string transcriptPath)
      : statePath_(std::move(statePath)), transcriptPath_(std::move(transcriptPath)) {}
  bool Save(const PrinterState& state) override {
    return statePath_.empty() || SaveState(statePath_, state);
  }
  bool Append(const TranscriptEntry& entry) override {
    return transcriptPath_.empty() || AppendTranscript(transcriptPath_, entry);
  }

 private:
  std::string statePath_;
  std::string transcriptPath_;
};

}  // namespace sim
