#pragma once
// The last-level cache the benchmarks' cache evictor has to outgrow. sysconf answers from CPUID,
// which a virtual machine may fill with the whole host's figure (384 MB where the guest's L3 is
// 32 MiB), so the kernel's own description of the cache in sysfs is read first.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace orv::bench {

// No single cache of a CPU today comes near this; a larger figure is a misreport.
constexpr std::size_t kMaxCacheBytes = std::size_t{256} << 20;

// Bytes of a sysfs cache size ("32768K", "1M", "512"); 0 for anything else.
inline std::size_t ParseCacheSize(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::size_t i = 0, value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (value > (kMaxCacheBytes << 10)) return 0;  // far past any cache, and no overflow below
    value = value * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  if (i == 0) return 0;
  const std::string_view unit = text.substr(i);
  if (unit.empty()) return value;
  if (unit == "K") return value << 10;
  if (unit == "M") return value << 20;
  if (unit == "G") return value << 30;
  return 0;
}

// The highest-level data or unified cache listed under `cache_dir` (cpu0's cache/indexN folders),
// else sysconf's last-level figure; either capped at kMaxCacheBytes. 0 when neither knows.
inline std::size_t LastLevelCacheBytes(const std::string& cache_dir = "/sys/devices/system/cpu/cpu0/cache") {
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
  };
  int best_level = 0;
  std::size_t best = 0;
  // The kernel numbers the folders from 0 without gaps.
  for (int index = 0;; ++index) {
    const std::string dir = cache_dir + "/index" + std::to_string(index);
    const std::string level_text = read(dir + "/level");
    if (level_text.empty()) break;
    const std::string type = read(dir + "/type");
    if (type != "Unified" && type != "Data") continue;
    const int level = std::atoi(level_text.c_str());
    const std::size_t bytes = ParseCacheSize(read(dir + "/size"));
    if (bytes > 0 && level > best_level) {
      best_level = level;
      best = bytes;
    }
  }
  if (best == 0) {
    long llc = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (llc <= 0) llc = sysconf(_SC_LEVEL2_CACHE_SIZE);
    best = llc > 0 ? static_cast<std::size_t>(llc) : 0;
  }
  return std::min(best, kMaxCacheBytes);
}

}  // namespace orv::bench
