// Data files the tool must refuse, run through the whole update against the
// emulated printer: the message names the file, and nothing that changes
// the printer is sent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "state/text.h"
#include "tool_rig.h"
#include "transfer/data_file.h"

namespace updtool {
namespace {

using testing::EmulatedTool;

enum class Kind { kMissing, kEmpty, kFolder, kFifo, kSized };

struct Case {
  const char* file;
  Kind kind;
  std::size_t size;     // for kSized
  const char* message;  // nullptr: accepted
  std::size_t sent;     // for an accepted file: the length that goes out
};

// The frames of a data write for `name` ("FLASH_PROGRAM", "CTRLD_UPDATE_MT"),
// with their payload lengths, in the printer's frame log.
std::vector<std::size_t> Written(const EmulatedTool& t, const std::string& name) {
  std::vector<std::size_t> lengths;
  for (const std::string& f : t.printer.FrameLog()) {
    if (f.find("/" + name + " ") != std::string::npos) {
      lengths.push_back(std::stoul(f.substr(f.rfind(' ') + 1)));
    }
  }
  return lengths;
}

TEST(BadFiles, AreRefusedWithTheirNameAndNothingSent) {
  const Case cases[] = {
      {"HR70_0130.S", Kind::kMissing, 0, "HR70_0130.S File Not Opend", 0},
      {"HR70_0130.S", Kind::kEmpty, 0, "HR70_0130.S File Not Opend", 0},
      {"HR70_0130.S", Kind::kFolder, 0, "HR70_0130.S is not a file", 0},
      {"HR70_0130.S", Kind::kFifo, 0, "HR70_0130.S is not a file", 0},
      {"HR70_0130.S", Kind::kSized, 5'000'000, nullptr, 5'000'000},  // the limit after the fill
      {"HR70_0130.S", Kind::kSized, 5'000'001, "HR70_0130.S File Too Large", 0},  // 5,000,002
      {"HR70_300_0130.MTD", Kind::kMissing, 0, "HR70_300_0130.MTD File Not Opend", 0},
      {"HR70_300_0130.MTD", Kind::kEmpty, 0, "HR70_300_0130.MTD File Not Opend", 0},
      {"HR70_300_0130.MTD", Kind::kFolder, 0, "HR70_300_0130.MTD is not a file", 0},
      {"HR70_300_0130.MTD", Kind::kSized, 59'999, nullptr, 60'000},
      {"HR70_300_0130.MTD", Kind::kSized, 60'001, "HR70_300_0130.MTD File Too Large", 0},
      {"HR70_600_0130.MTD", Kind::kSized, 60'000, nullptr, 60'000},
      {"HR70_600_0130.MTD", Kind::kSized, 60'001, "HR70_600_0130.MTD File Too Large", 0},
      {"HR70_600_0130.MTD", Kind::kFolder, 0, "HR70_600_0130.MTD is not a file", 0},
      {"HR70_600_0130.MTD", Kind::kFifo, 0, "HR70_600_0130.MTD is not a file", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.kind)) + " " +
                 std::to_string(c.size));
    sim::Scenario scenario;
    EmulatedTool t(scenario);
    testing::Install(t);
    const std::filesystem::path path =
        std::filesystem::path(Narrow(t.rig.files.ToolDirectory())) / c.file;
    std::filesystem::remove(path);
    switch (c.kind) {
      case Kind::kMissing:
        break;
      case Kind::kEmpty:
        t.rig.files.Write(c.file, "");
        break;
      case Kind::kFolder:
        std::filesystem::create_directory(path);
        break;
      case Kind::kFifo:
        // Opening it would wait for a writer that never comes.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
      case Kind::kSized: {
        std::string bytes = std::string(c.file).ends_with(".S")
                                ? testing::FirmwareImage("HR70  1.30", c.size)
                                : std::string(c.size, 'M');
        ASSERT_EQ(bytes.size(), c.size);
        t.rig.files.Write(c.file, bytes);
        testing::TakeDigests(t.rig.ctx.constants, t.rig.files);
        break;
      }
    }
    t.rig.form.Load();
    t.rig.PressStart();

    const bool firmware = std::string(c.file).ends_with(".S");
    const auto firmwareWrites = Written(t, "FLASH_PROGRAM");
    const auto tableWrites = Written(t, "CTRLD_UPDATE_MT");
    if (c.message != nullptr) {
      // Refused before anything that changes the printer was sent.
      ASSERT_EQ(t.rig.window.messages.size(), 1u);
      EXPECT_EQ(Narrow(t.rig.window.messages[0]), c.message);
      EXPECT_EQ(t.rig.Model().message, MessageKind::kDataFileError);
      EXPECT_TRUE(firmwareWrites.empty());
      EXPECT_TRUE(tableWrites.empty());
      EXPECT_TRUE(t.printer.State().firmwareVersion == "HR70  1.20");
    } else {
      EXPECT_TRUE(t.rig.window.messages.empty());
      const auto& writes = firmware ? firmwareWrites : tableWrites;
      EXPECT_NE(std::find(writes.begin(), writes.end(), c.sent), writes.end());
    }
  }
}

}  // namespace
}  // namespace updtool

namespace updtool {
namespace {

// A file system that reports whatever length it is told to.
class LyingFiles final : public Files {
 public:
  explicit LyingFiles(std::int64_t length) : length_(length) {}
  Text ToolDirectory() override { return u"C:\\tool"; }
  std::unique_ptr<ReadableFile> OpenForRead(const Text&) override {
    struct File final : ReadableFile {
      std::int64_t length;
      std::int64_t Length() override { return length; }
      bool Read(std::span<std::uint8_t>) override { return false; }
    };
    auto f = std::make_unique<File>();
    f->length = length_;
    return f;
  }

 private:
  std::int64_t length_;
};

// Lengths at the edge of the counters are judged before the fill is added.
TEST(BadFiles, HugeReportedLengthsAreTooLarge) {
  for (const std::int64_t length : {std::int64_t{INT64_MAX}, std::int64_t{INT64_MAX} - 3,
                                    std::int64_t{1} << 40, std::int64_t{5'000'001}}) {
    SCOPED_TRACE(length);
    LyingFiles files(length);
    EXPECT_EQ(LoadDataFile(files, u"HR70_0130.S", kFirmwareFill).outcome,
              LoadedFile::Outcome::kTooLarge);
    EXPECT_EQ(LoadDataFile(files, u"HR70_300_0130.MTD", kColorDataFill).outcome,
              LoadedFile::Outcome::kTooLarge);
  }
  LyingFiles negative(-1);
  EXPECT_NE(LoadDataFile(negative, u"HR70_0130.S", kFirmwareFill).outcome,
            LoadedFile::Outcome::kLoaded);
}

}  // namespace
}  // namespace updtool
