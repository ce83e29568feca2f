// The platform's SHA-256 (OpenSSL natively, CNG under wine) and the digests
// the build took from the release's data files. Built into the native tool
// tests and, for Windows, into sha256_win_tests.
#include "state/sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/tool_state.h"

namespace updtool {
namespace {

// i % 251 for each byte: no piece of it repeats another, so a piece hashed
// twice or skipped shows (a run of one letter hides that).
std::string Patterned(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

TEST(Sha256, KnownVectors) {
  struct Case {
    const char* name;
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // Both longer than the pieces the Windows implementation hands on.
      {"a million a", std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"patterned", Patterned(1'000'003),
       "a7c4bea888022868c93104055fd56077cc81fe9eb624820fe2f717f313188782"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes(c.input.begin(), c.input.end());
    EXPECT_EQ(Sha256Hex(bytes), c.digest);
  }
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReleaseDigests, AreThoseOfTheReleaseFiles) {
  const std::string dir = TK_RELEASE_FILES_DIR;
  const ReleaseDigests built = BuiltReleaseDigests();
  EXPECT_EQ(built.firmware, Sha256Hex(ReadFile(dir + "/HR70_0130.S")));
  EXPECT_EQ(built.table300, Sha256Hex(ReadFile(dir + "/HR70_300_0130.MTD")));
  EXPECT_EQ(built.table600, Sha256Hex(ReadFile(dir + "/HR70_600_0130.MTD")));
  // Three different files, and the program's constants carry them.
  EXPECT_NE(built.firmware, built.table300);
  EXPECT_NE(built.table300, built.table600);
  const ToolConstants k;
  EXPECT_EQ(k.digests.firmware, built.firmware);
  EXPECT_EQ(k.digests.table300, built.table300);
  EXPECT_EQ(k.digests.table600, built.table600);
}

}  // namespace
}  // namespace updtool
