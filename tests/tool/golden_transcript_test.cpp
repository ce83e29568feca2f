// The transcript of a healthy full update, exchange by exchange, against the
// one kept in tests/tool/golden: any change of what the tool and the library
// send, or of what they are answered, shows here and in review as a diff of
// that file. TK_UPDATE_GOLDEN=1 rewrites it from the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/scenario_file.h"
#include "tool_rig.h"

namespace updtool {
namespace {

using testing::EmulatedTool;

const std::string kGolden = std::string(GOLDEN_DIR) + "/healthy_update.tsv";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first differing line with a few lines of context on each side.
std::string FirstDifference(const std::vector<std::string>& want,
                            const std::vector<std::string>& got) {
  std::size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  if (at == want.size() && at == got.size()) return {};
  std::ostringstream out;
  out << "exchange " << at + 1 << " differs (" << want.size() << " kept, " << got.size()
      << " run)\n";
  const std::size_t from = at < 2 ? 0 : at - 2;
  for (std::size_t i = from; i < at; ++i) out << "    " << want[i] << '\n';
  for (std::size_t i = at; i < want.size() && i < at + 3; ++i) out << "  - " << want[i] << '\n';
  for (std::size_t i = at; i < got.size() && i < at + 3; ++i) out << "  + " << got[i] << '\n';
  return out.str();
}

TEST(GoldenTranscript, HealthyUpdateSendsAndHearsWhatWasKept) {
  EmulatedTool t;
  testing::Install(t);
  t.rig.form.Load();
  t.rig.PressStart();
  // Checked, not asserted: a run that goes wrong is best read in the diff.
  EXPECT_EQ(t.rig.Model().message, MessageKind::kComplete);

  std::string run;
  for (const sim::TranscriptEntry& e : t.printer.Transcript()) run += sim::TranscriptLine(e);

  const char* update = std::getenv("TK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(kGolden, std::ios::binary | std::ios::trunc);
    out << run;
    out.close();
    ASSERT_TRUE(out) << "cannot write " << kGolden;
    std::printf("rewrote %s\n", kGolden.c_str());
  }
  std::ifstream in(kGolden, std::ios::binary);
  ASSERT_TRUE(in) << "no " << kGolden << "; TK_UPDATE_GOLDEN=1 writes it";
  std::ostringstream kept;
  kept << in.rdbuf();
  const std::string difference = FirstDifference(Lines(kept.str()), Lines(run));
  EXPECT_TRUE(difference.empty())
      << kGolden << ": " << difference
      << "if the change is meant, rerun with TK_UPDATE_GOLDEN=1 and review the file's diff";
}

}  // namespace
}  // namespace updtool
