// A fuzz target's body over every input of its corpus (seeds and regressions), in the normal
// suite: a broken property aborts the run, as it does under the fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(ORV_FUZZ_SUITE, EveryInputKeepsTheTargetsProperties) {
  const std::filesystem::path dir = std::filesystem::path(ORV_SOURCE_DIR) / "fuzz" / "corpus" / ORV_FUZZ_TARGET;
  std::vector<std::filesystem::path> inputs;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) inputs.push_back(e.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << dir;
  orv::log::SetSink([](orv::log::Level, const std::string&) {});
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  orv::log::SetSink(nullptr);
}

}  // namespace
