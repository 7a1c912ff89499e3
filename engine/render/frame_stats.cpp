/*
 * Collects per-frame timings in seconds, writes them as rows in milliseconds and keeps them in
 * memory for the closing summary. Record gathers the engine's and renderer's figures and passes
 * them to RecordFrame, which can also be fed directly. Open must succeed first, since RecordFrame
 * ignores frames without an open file. Close computes the percentiles from the stored samples, so
 * memory grows with the number of frames.
 */
#include "engine/render/frame_stats.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace orv {

namespace {
std::string Ms(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", seconds * 1000.0);
  return buf;
}
}  // namespace

// Takes the values by copy because it sorts them. For 10 values, p 99 gives rank ceil(9.9) = 10
// and index 9, the largest; p 50 gives rank 5 and index 4. The clamp makes p 0 pick the smallest
// instead of stepping below index 0.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
  const std::size_t i = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
  return values[i];
}

bool FrameStatsFile::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return false;
  path_ = path;
  // Stays on while the file is open; Close turns it off.
  FrameCpu::measure = true;
  std::fputs("frame,wall_ms,simulation_cpu_ms,submission_cpu_ms,gl_cpu_ms,cameras\n", file_);
  return true;
}

void FrameStatsFile::Record(double present_cpu_seconds, double wall_seconds, std::span<const std::string> marks) {
  const FrameCpu& cpu = Engine::LastFrameCpu();
  RecordFrame(cpu.simulation, cpu.render, Renderer::LastCameraCpu(), present_cpu_seconds, wall_seconds, marks);
}

void FrameStatsFile::RecordFrame(double simulation, double render, std::span<const Renderer::CameraCpu> camera_cpu,
                                   double present, double wall_seconds, std::span<const std::string> marks) {
  if (!file_) return;
  double submission = 0;
  std::string cameras;
  for (const Renderer::CameraCpu& c : camera_cpu) {
    submission += c.submit_seconds;
    if (!cameras.empty()) cameras += '|';
    // Names are ours, but a comma or quote would break the row.
    std::string name = c.camera;
    std::replace_if(name.begin(), name.end(), [](char ch) { return ch == ',' || ch == '"' || ch == '|' || ch == '='; }, '_');
    cameras += name + "=" + Ms(c.submit_seconds);
    auto it = std::find(camera_names_.begin(), camera_names_.end(), name);
    if (it == camera_names_.end()) {
      camera_names_.push_back(name);
      camera_submission_.emplace_back();
      // push_back may have moved the names, so the iterator is taken afresh.
      it = camera_names_.end() - 1;
    }
    // camera_names_ and camera_submission_ are parallel. A camera missing from a frame adds no
    // sample, so its percentiles cover only frames it was reported in.
    camera_submission_[static_cast<std::size_t>(it - camera_names_.begin())].push_back(c.submit_seconds);
  }
  // A render phase of 5 ms with 3 ms of submission and 1 ms of presenting gives 3 ms. The floor
  // keeps submission that measures longer than the render phase from eating into the present time.
  const double gl = std::max(0.0, render - submission) + present;
  ++frame_;
  std::fprintf(file_, "%ld,%s,%s,%s,%s,%s\n", frame_, Ms(wall_seconds).c_str(), Ms(simulation).c_str(),
               Ms(submission).c_str(), Ms(gl).c_str(), cameras.c_str());
  simulation_.push_back(simulation);
  submission_.push_back(submission);
  gl_.push_back(gl);
  wall_.push_back(wall_seconds);
  if (marks.empty()) return;
  // If opening fails, the next marked frame tries again, and the summary below is still kept.
  if (!marks_file_) {
    marks_file_ = std::fopen(MarksPath(path_).c_str(), "w");
    if (marks_file_) std::fputs("frame,mark,wall_ms,simulation_cpu_ms,submission_cpu_ms,gl_cpu_ms\n", marks_file_);
  }
  for (const std::string& mark : marks) {
    // Names are ours; a comma would still break the row.
    std::string name = mark;
    // The semicolon goes too, because it separates the entries of the summary line.
    std::replace_if(name.begin(), name.end(), [](char ch) { return ch == ',' || ch == '"' || ch == ';'; }, '_');
    if (marks_file_)
      std::fprintf(marks_file_, "%ld,%s,%s,%s,%s,%s\n", frame_, name.c_str(), Ms(wall_seconds).c_str(),
                   Ms(simulation).c_str(), Ms(submission).c_str(), Ms(gl).c_str());
    auto it = std::find_if(marks_.begin(), marks_.end(), [&](const MarkSummary& m) { return m.name == name; });
    if (it == marks_.end()) it = marks_.insert(marks_.end(), MarkSummary{name});
    const double cpu = simulation + submission;
    ++it->count;
    // The first frame sets the worst even when its CPU time is 0; on a tie the earlier frame
    // stays.
    if (it->count == 1 || cpu > it->worst_cpu) {
      it->worst_cpu = cpu;
      it->worst_frame = frame_;
    }
  }
}

std::string FrameStatsFile::Close() {
  // A second call answers an empty string, so the destructor may follow an explicit Close. When
  // only the destructor closes, the summary is dropped.
  if (!file_) return {};
  std::fclose(file_);
  file_ = nullptr;
  if (marks_file_) std::fclose(marks_file_);
  marks_file_ = nullptr;
  FrameCpu::measure = false;
  if (simulation_.empty()) return {};
  auto pair = [](const std::vector<double>& v) {
    return "p50 " + Ms(Percentile(v, 50)) + " p99 " + Ms(Percentile(v, 99)) + " max " +
           Ms(*std::max_element(v.begin(), v.end()));
  };
  std::string out = "frames " + std::to_string(simulation_.size()) + "; ms of main-thread CPU: simulation " +
                    pair(simulation_) + "; submission (all cameras) " + pair(submission_);
  // Each name was added together with a first sample, so max_element has a value to point at.
  for (std::size_t i = 0; i < camera_names_.size(); ++i) out += "; " + camera_names_[i] + " " + pair(camera_submission_[i]);
  out += "; gl " + pair(gl_) + "; wall " + pair(wall_);
  // Each mark's costliest frame in simulation and submission, so one event reads alone.
  for (const MarkSummary& m : marks_)
    out += "; " + m.name + " x" + std::to_string(m.count) + " max " + Ms(m.worst_cpu) + " (frame " +
           std::to_string(m.worst_frame) + ")";
  return out;
}

FrameStatsFile::~FrameStatsFile() { Close(); }

}  // namespace orv
