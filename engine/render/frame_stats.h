#pragma once
// A program's --frame-stats FILE: one CSV row per frame with the main thread's CPU time by part
// (simulation, each camera's submission, the rest of drawing and presenting, which is GL) and the
// frame's wall time, and a summary of medians and 99th percentiles when it closes. Frames handed
// in with marks (named events the program wants read alone) are also written to FILE.marks.csv,
// one row per mark with that frame's figures, and the summary gives each mark's costliest frame.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace orv {

class FrameStatsFile {
 public:
  // Opens (truncates) the file and writes the header; false when it cannot be opened.
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  // After each frame: reads the engine's and the renderer's figures of the frame just run;
  // `present_cpu` is the thread CPU of presenting it, `wall` its wall time (tick and present).
  void Record(double present_cpu_seconds, double wall_seconds, std::span<const std::string> marks = {});
  // One frame's figures in seconds: the tick's simulation, the whole render phase (submission and
  // its GL calls), each camera's submission, presenting and the wall time. GL is what the render
  // phase spent beyond submitting, plus presenting.
  void RecordFrame(double simulation, double render, std::span<const Renderer::CameraCpu> cameras, double present,
                   double wall, std::span<const std::string> marks = {});
  // The marks file's path for a stats file.
  static std::string MarksPath(const std::string& path) { return path + ".marks.csv"; }
  // Closes the file and answers the summary line (empty when nothing was recorded).
  std::string Close();

  ~FrameStatsFile();
  FrameStatsFile() = default;
  FrameStatsFile(const FrameStatsFile&) = delete;
  FrameStatsFile& operator=(const FrameStatsFile&) = delete;

 private:
  std::FILE* file_ = nullptr;
  std::FILE* marks_file_ = nullptr;  // opened at the first mark
  std::string path_;
  long frame_ = 0;
  // Per mark name: how many frames carried it, and the costliest one's main-thread CPU and number.
  struct MarkSummary {
    std::string name;
    int count = 0;
    double worst_cpu = 0;
    long worst_frame = 0;
  };
  std::vector<MarkSummary> marks_;
  std::vector<double> simulation_, submission_, gl_, wall_;
  std::vector<std::string> camera_names_;
  std::vector<std::vector<double>> camera_submission_;
};

// The p-th percentile (0..100) of the values, nearest rank; 0 for none.
double Percentile(std::vector<double> values, double p);

}  // namespace orv
