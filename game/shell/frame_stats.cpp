/*
 * Switches PerfProbe's mark collection on while a statistics file is open and hands each frame's
 * marks to the base class.
 */
#include "game/shell/frame_stats.h"

#include <vector>

#include "game/core/perf_probe.h"

namespace orv {

bool FrameStatsWriter::Open(const std::string& path) {
  if (!FrameStatsFile::Open(path)) return false;
  PerfProbe::CollectFrameMarks = true;
  // Marks left from before the file opened would otherwise land in its first frame.
  PerfProbe::FrameMarks.clear();
  return true;
}

void FrameStatsWriter::Record(double present_cpu_seconds, double wall_seconds) {
  const std::vector<std::string> marks = PerfProbe::TakeFrameMarks();
  FrameStatsFile::Record(present_cpu_seconds, wall_seconds, marks);
}

std::string FrameStatsWriter::Close() {
  if (IsOpen()) {
    PerfProbe::CollectFrameMarks = false;
    PerfProbe::FrameMarks.clear();
  }
  return FrameStatsFile::Close();
}

FrameStatsWriter::~FrameStatsWriter() { Close(); }

}  // namespace orv
