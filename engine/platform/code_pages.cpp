#include "engine/platform/code_pages.h"

#include <charconv>
#include <fstream>

#if defined(__linux__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#endif

namespace orv::platform {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The next space-separated token of `s`, removed from it.
std::string_view Token(std::string_view& s) {
  s = Trim(s);
  const std::size_t end = s.find(' ');
  std::string_view t = s.substr(0, end);
  s.remove_prefix(end == std::string_view::npos ? s.size() : end);
  return t;
}

bool Hex(std::string_view s, std::uintptr_t& out) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// "Name:   123 kB" as bytes; false for another form.
bool KilobyteField(std::string_view value, std::size_t& bytes) {
  value = Trim(value);
  if (value.size() < 3 || value.substr(value.size() - 2) != "kB") return false;
  value = Trim(value.substr(0, value.size() - 2));
  std::size_t kb = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), kb);
  if (r.ec != std::errc{} || r.ptr != value.data() + value.size() || kb > (SIZE_MAX >> 10)) return false;
  bytes = kb << 10;
  return true;
}

// "begin-end perms offset dev inode [path]", told from a "Name: value" field line.
bool IsMappingHeader(std::string_view line) {
  const std::size_t colon = line.find(':'), dash = line.find('-');
  return dash != std::string_view::npos && (colon == std::string_view::npos || dash < colon) && line.find(' ') > dash;
}

// The fields ParseSmaps reads.
bool IsReadField(std::string_view name) {
  return name == "Rss" || name == "Anonymous" || name == "Swap" || name == "Private_Hugetlb" ||
         name == "AnonHugePages" || name == "VmFlags";
}

}  // namespace

bool SmapsMapping::HasVmFlag(std::string_view flag) const {
  std::string_view rest = vm_flags;
  while (!rest.empty()) {
    if (Token(rest) == flag) return true;
  }
  return false;
}

std::vector<SmapsMapping> ParseSmaps(std::string_view smaps) {
  std::vector<SmapsMapping> out;
  SmapsMapping m;
  bool in_mapping = false;
  while (!smaps.empty()) {
    const std::size_t nl = smaps.find('\n');
    std::string_view line = smaps.substr(0, nl);
    smaps.remove_prefix(nl == std::string_view::npos ? smaps.size() : nl + 1);
    if (line.empty()) continue;

    const std::size_t colon = line.find(':');
    if (IsMappingHeader(line)) {
      if (in_mapping) out.push_back(std::move(m));
      m = SmapsMapping{};
      std::string_view rest = line;
      const std::string_view range = Token(rest), perms = Token(rest);
      Token(rest);  // offset
      Token(rest);  // device
      const std::string_view inode = Token(rest);
      const std::size_t d = range.find('-');
      if (!Hex(range.substr(0, d), m.begin) || !Hex(range.substr(d + 1), m.end) || m.end <= m.begin ||
          perms.size() != 4)
        return out;
      in_mapping = true;
      m.perms = std::string(perms);
      m.file_backed = !inode.empty() && inode != "0";
      m.path = std::string(Trim(rest));
      continue;
    }
    if (!in_mapping || colon == std::string_view::npos) return out;
    const std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
    std::size_t* field = nullptr;
    if (name == "Rss") {
      field = &m.rss_bytes;
    } else if (name == "Anonymous") {
      field = &m.anonymous_bytes;
      m.has_anonymous = true;
    } else if (name == "Swap") {
      field = &m.swap_bytes;
      m.has_swap = true;
    } else if (name == "Private_Hugetlb") {
      field = &m.private_hugetlb_bytes;
    } else if (name == "AnonHugePages") {
      field = &m.anon_huge_bytes;
    } else if (name == "VmFlags") {
      m.vm_flags = std::string(Trim(value));
    }
    if (field && !KilobyteField(value, *field)) return out;
  }
  if (in_mapping) out.push_back(std::move(m));
  return out;
}

std::vector<CodeMapping> ReleasableCodeMappings(std::string_view smaps) {
  std::vector<CodeMapping> out;
  for (SmapsMapping& m : ParseSmaps(smaps)) {
    // Readable, not writable, private and backed by a file, with every page still the file's: no
    // page copied on write (anonymous), swapped out or a private huge page (whose copy is not
    // counted as anonymous).
    const bool candidate = m.perms[0] == 'r' && m.perms[1] == '-' && m.perms[3] == 'p' && m.file_backed &&
                           !m.path.empty() && m.path.front() == '/';
    if (!candidate || !m.has_anonymous || !m.has_swap || m.anonymous_bytes != 0 || m.swap_bytes != 0 ||
        m.private_hugetlb_bytes != 0)
      continue;
    out.push_back(CodeMapping{m.begin, m.end, m.rss_bytes, std::move(m.path)});
  }
  return out;
}

std::string ReadSelfSmaps() {
#if defined(__linux__)
  std::ifstream in("/proc/self/smaps", std::ios::binary);
  if (!in) return {};
  // Only the lines ParseSmaps reads: the whole text is a few MB under a GL driver's many
  // mappings, held at the moment the release runs, when the process is at its largest.
  constexpr std::size_t kMaxBytes = 16u << 20;
  std::string text, line;
  while (std::getline(in, line)) {
    if (!IsMappingHeader(line) && !IsReadField(std::string_view(line).substr(0, line.find(':')))) continue;
    text.append(line).push_back('\n');
    if (text.size() >= kMaxBytes) return {};
  }
  return text;
#else
  return {};
#endif
}

#if defined(__linux__)
namespace {

struct Release {
  const std::vector<CodeMapping>* clean = nullptr;
  CodePagesReport report;
};

// An object whose text the loader relocated holds pages that exist only in memory.
bool HasTextRelocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_DYNAMIC) continue;
    for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL; ++d) {
      if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
    }
  }
  return false;
}

// Called with the loader's lock held, so no object listed can be unloaded (and its range mapped
// anew) while its pages are released.
int ReleaseObject(dl_phdr_info* info, std::size_t, void* data) {
  auto& r = *static_cast<Release*>(data);
  if (HasTextRelocations(*info)) return 0;
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || !(ph.p_flags & PF_R) || ph.p_memsz == 0) continue;
    const std::uintptr_t begin = (info->dlpi_addr + ph.p_vaddr) & ~(page - 1);
    const std::uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz + page - 1) & ~(page - 1);
    // Only what the maps showed as clean file pages: a page of the segment that was copied on
    // write (or shares its page with a writable segment) sits in a mapping of its own.
    for (const CodeMapping& m : *r.clean) {
      const std::uintptr_t lo = std::max(begin, m.begin), hi = std::min(end, m.end);
      if (lo >= hi) continue;
      void* at = reinterpret_cast<void*>(lo);
      // Random first, so no fault between the two calls maps the neighbourhood again.
      if (madvise(at, hi - lo, MADV_RANDOM) != 0 || madvise(at, hi - lo, MADV_DONTNEED) != 0) continue;
      ++r.report.mappings;
      r.report.resident_bytes += m.resident_bytes * (hi - lo) / (m.end - m.begin);
    }
  }
  return 0;
}

}  // namespace
#endif

CodePagesReport ReleaseIdleCodePages() {
#if defined(__linux__)
  const std::string text = ReadSelfSmaps();
  if (text.empty()) return {};
  const std::vector<CodeMapping> clean = ReleasableCodeMappings(text);
  // The loaded objects' read-only segments alone: any other file mapping (a font, a database)
  // may be unmapped by its owner on another thread, and its range reused for memory whose
  // contents a release would drop.
  Release r;
  r.clean = &clean;
  dl_iterate_phdr(&ReleaseObject, &r);
  return r.report;
#else
  return {};
#endif
}

}  // namespace orv::platform
