#include "game/events/terraform/planet_art_files.h"

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/task.h"

#ifndef ORV_PLANET_ART_FILE
#define ORV_PLANET_ART_FILE ""
#endif

namespace orv::terraform {

namespace {

struct Loaded {
  PlanetArtFile file;
  std::string problem;
};

Loaded LoadNow(const std::string& path) {
  Loaded l;
  l.file = PlanetArtFiles::Load(path, &l.problem);
  return l;
}

// One read handed to the worker pool. Whoever claims it first reads it: a frame that needs the
// file before a worker took it up reads it itself instead of waiting behind the pool's queue.
class Read {
 public:
  explicit Read(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

  // On a worker.
  void RunIfUnclaimed() {
    if (!Claim()) return;
    std::optional<Loaded> loaded;
    std::exception_ptr error;
    try {
      loaded.emplace(LoadNow(path_));
    } catch (...) {
      error = std::current_exception();  // thrown again where the file is taken, as a read there would
    }
    std::lock_guard lock(mutex_);
    loaded_ = std::move(loaded);
    error_ = error;
    finished_ = true;
    done_.notify_all();
  }

  bool Finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }

  // The outcome: read here when unclaimed, else waited for.
  Loaded Take() {
    if (Claim()) return LoadNow(path_);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return finished_; });
    if (error_) std::rethrow_exception(error_);
    return std::move(*loaded_);
  }

 private:
  bool Claim() {
    std::lock_guard lock(mutex_);
    return !std::exchange(claimed_, true);
  }

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool claimed_ = false, finished_ = false;
  std::optional<Loaded> loaded_;
  std::exception_ptr error_;
};

struct Remembered {
  std::string path;
  std::shared_ptr<const PlanetArtFile> file;
  // A read begun by Prepare, not yet taken; a worker still running it holds it too.
  std::shared_ptr<Read> reading;
};

Remembered& Cache() {
  static Remembered r;
  return r;
}

}  // namespace

PlanetArtFile PlanetArtFiles::Load(const std::string& path, std::string* problem) {
  PlanetArtFile out;
  auto refuse = [&](std::string why) {
    out.refused = true;
    if (problem) *problem = std::move(why);
    return std::move(out);
  };
  std::error_code ec;
  // A folder opens as a stream on some systems and reads as nothing: say what it is.
  if (std::filesystem::is_directory(path, ec)) return refuse(path + " is a folder, not a planet-art file");
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    out.missing = true;
    return refuse("cannot open " + path);
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::size_t>(size) > kPlanetArtMaxFileBytes)
    return refuse(path + " is larger than " + std::to_string(kPlanetArtMaxFileBytes) + " bytes");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return refuse("cannot read " + path);
  PlanetArtRead read = ReadPlanetArt(bytes);
  out.status = read.status;
  if (read.Refused()) return refuse(path + ": " + read.problem);
  out.art = PlanetArt(std::move(read.planets));
  return out;
}

std::shared_ptr<const PlanetArtFile> PlanetArtFiles::For(const std::string& path) {
  if (path.empty()) return nullptr;
  Remembered& r = Cache();
  if (r.file && r.path == path) return r.file;
  Loaded loaded;
  if (r.reading && r.reading->path() == path) {
    const std::shared_ptr<Read> reading = std::exchange(r.reading, nullptr);
    loaded = reading->Take();
  } else {
    loaded = LoadNow(path);
  }
  auto file = std::make_shared<const PlanetArtFile>(std::move(loaded.file));
  if (file->refused) log::Error("TerraformEvent", "Planet art: " + loaded.problem + "; the planets are drawn plain.");
  r.file = std::move(file);
  r.path = path;
  return r.file;
}

bool PlanetArtFiles::Prepare(const std::string& path) {
  if (path.empty()) return true;
  Remembered& r = Cache();
  if (r.file && r.path == path) return true;
  if (r.reading && r.reading->path() == path) return r.reading->Finished();
  r.reading = std::make_shared<Read>(path);
  detail::RunOnWorkerPool([reading = r.reading] { reading->RunIfUnclaimed(); });
  return false;
}

void PlanetArtFiles::Forget() { Cache() = {}; }

namespace {

// A path the configuration may name: relative, inside the asset folder.
bool InsideAssets(const std::string& p) {
  if (p.empty() || p.size() > 256 || p.front() == '/' || p.find('\\') != std::string::npos || p.find(':') != std::string::npos)
    return false;
  for (const auto& part : std::filesystem::path(p))
    if (part == "..") return false;
  return true;
}

}  // namespace

std::string PlanetArtFiles::Resolve(const std::string& configured, const std::string& asset_dir) {
  // Asked each time a planet is drawn: the answer (and its one log line) is kept per question.
  static std::string last_configured, last_assets, last_answer;
  static bool asked = false;
  if (asked && configured == last_configured && asset_dir == last_assets) return last_answer;
  asked = true;
  last_configured = configured;
  last_assets = asset_dir;
  last_answer = ResolveNow(configured, asset_dir);
  return last_answer;
}

std::string PlanetArtFiles::ResolveNow(const std::string& configured, const std::string& asset_dir) {
  const bool named = InsideAssets(configured);
  if (!configured.empty() && !named)
    log::Warn("TerraformEvent", "Planet art: \"" + configured.substr(0, 80) + "\" is not a file inside the assets; the shipped art is read.");
  const std::string relative = named ? configured : kShippedPlanetArt;
  const std::string under = (asset_dir.empty() ? std::string(".") : asset_dir) + "/" + relative;
  std::error_code ec;
  if (relative == kShippedPlanetArt && !std::filesystem::exists(under, ec)) {
    const std::string built = BuildTreePath();
    if (!built.empty() && std::filesystem::exists(built, ec)) return built;
  }
  return under;
}

std::string PlanetArtFiles::BuildTreePath() { return ORV_PLANET_ART_FILE; }

}  // namespace orv::terraform
