#pragma once
// The client's --frame-stats FILE: the engine's frame statistics file, with the frames that carried
// a prestige, a travel, a planet build or a save (PerfProbe's marks) written aside and summarised.
#include <string>

#include "engine/render/frame_stats.h"

namespace orv {

class FrameStatsWriter : public FrameStatsFile {
 public:
  // As the file's, and PerfProbe keeps the frames' marks while it is open.
  bool Open(const std::string& path);
  // After each frame, with the marks the frame carried.
  void Record(double present_cpu_seconds, double wall_seconds);
  std::string Close();
  ~FrameStatsWriter();
};

}  // namespace orv
