// The server's reading of a request before any handler: URL decoding, query and form parameters,
// the bearer token, the client address and the country behind a trusted proxy, the address groups
// of the rate limits; its settings file and the operator's other files (the event schedule, the
// remote configuration, the product catalogue). The first byte picks the reader, the rest is its
// input (for the request readers, NUL-separated fields).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "fuzz/fuzz_check.h"
#include "wire/events/events_config.h"
#include "wire/events/mode_descriptor.h"
#include "server/settings/remote_config.h"
#include "services/store/product_catalogue.h"
#include "fuzz/fuzz_quiet_log.h"
#include "server/core/address_group.h"
#include "server/game_server.h"
#include "server/http/http_front.h"
#include "server/settings/settings.h"

namespace {

using namespace orv::server;

std::vector<std::string> Fields(std::string_view text, std::size_t count) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (out.size() + 1 < count) {
    const auto nul = text.find('\0', start);
    if (nul == std::string_view::npos) break;
    out.emplace_back(text.substr(start, nul - start));
    start = nul + 1;
  }
  out.emplace_back(text.substr(std::min(start, text.size())));
  out.resize(count);
  return out;
}

std::string UrlEncode(std::string_view s) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

void Decoding(std::string_view text) {
  const std::string decoded = http::UrlDecode(text);
  ORV_FUZZ_CHECK(decoded.size() <= text.size());
  if (text.find_first_of("%+") == std::string_view::npos) ORV_FUZZ_CHECK(decoded == text);
  ORV_FUZZ_CHECK(http::UrlDecode(UrlEncode(text)) == text);
}

void Parameters(std::string_view text) {
  const auto f = Fields(text, 4);
  http::Request req;
  req.query = f[0];
  req.body = f[1];
  req.headers.emplace_back("Content-Type", f[2]);
  const std::string value = req.Param(f[3]);
  ORV_FUZZ_CHECK(value.size() <= req.query.size() + req.body.size());
  // A parameter sent encoded reads back as sent, wherever else the query names it.
  http::Request sent;
  sent.query = UrlEncode(f[3]) + "=" + UrlEncode(f[0]);
  if (!f[3].empty() && !f[0].empty()) ORV_FUZZ_CHECK(sent.Param(f[3]) == f[0]);
}

void Bearer(std::string_view text) {
  http::Request req;
  req.headers.emplace_back("Authorization", std::string(text));
  const std::string token = http::BearerToken(req);
  if (token.empty()) return;
  ORV_FUZZ_CHECK(text.find(token) != std::string_view::npos);
  ORV_FUZZ_CHECK(token.front() != ' ' && token.front() != '\t' && token.back() != ' ' && token.back() != '\t');
}

void Origin(std::string_view text) {
  const auto f = Fields(text, 4);
  ServerSettings settings;
  settings.client_ip_header = "X-Forwarded-For";
  settings.country_header = "CF-IPCountry";
  settings.default_country = "XX";
  settings.trusted_proxies = {"127.0.0.1", f[0]};
  http::Request req;
  req.remote_addr = f[1];
  req.headers = {{"X-Forwarded-For", f[2]}, {"CF-IPCountry", f[3]}};
  const std::string address = ClientAddressOf(settings, req);
  ORV_FUZZ_CHECK(address == req.remote_addr || (address.size() <= 64 && f[2].find(address) != std::string::npos));
  const std::string country = CountryOf(settings, req);
  ORV_FUZZ_CHECK(country == "XX" || (country.size() == 2 && country[0] >= 'A' && country[0] <= 'Z' &&
                                     country[1] >= 'A' && country[1] <= 'Z'));
  for (const int bits : {24, 32}) {
    const std::string group = AddressGroup(address, bits);
    ORV_FUZZ_CHECK(AddressGroup(address, bits) == group);
  }
}

// A scratch file for this process holding `text`, removed at exit.
const std::string& ScratchFile(std::string_view text) {
  static const std::string& path = [] () -> const std::string& {
    static std::string made;
    char name[] = "/tmp/orv-fuzz-operator-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    made = name;
    std::atexit([] { std::remove(made.c_str()); });
    return made;
  }();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return path;
}

// The settings file as the server reads it at start, with its path on the command line and
// nothing from the environment.
void SettingsFile(std::string_view text) {
  const std::string& path = ScratchFile(text);
  const SettingsResult r = LoadSettings({"--settings", path}, [](const std::string&) { return std::nullopt; });
  if (!r.error.empty()) return;
  const ServerSettings& s = r.settings;
  ORV_FUZZ_CHECK(s.token_key.size() >= 32);
  ORV_FUZZ_CHECK(s.refresh_reuse_grace_seconds >= 0);
  // What the log shows of the settings never depends on a secret.
  ServerSettings without = s;
  without.token_key.assign(32, 0);
  without.mail.smtp_password.clear();
  ORV_FUZZ_CHECK(DescribeSettings(s) == DescribeSettings(without));
}

// The event schedule: a file it takes holds rewards within the client's bounds, windows that
// end after they start, and a configuration the board answers can carry.
void EventScheduleFile(std::string_view text) {
  using namespace orv::events;
  std::string error;
  const auto c = ParseEventsConfig(text, &error);
  if (!c) {
    ORV_FUZZ_CHECK(!error.empty());
    return;
  }
  auto bounded = [](const std::vector<Reward>& rewards) {
    ORV_FUZZ_CHECK(rewards.size() <= kMaxRewardsPerBand);
    for (const Reward& r : rewards) ORV_FUZZ_CHECK(r.amount > 0 && r.amount <= kMaxRewardAmount);
  };
  for (const ModeDescriptor& d : ModeDescriptors::All()) {
    const EventModeId id = d.id;
    const ModeConfig& m = c->Of(id);
    for (const RankBand& b : m.bands) bounded(b.rewards);
    for (const auto& [league, ranges] : m.league_rewards)
      for (const RewardRange& r : ranges) bounded(r.rewards);
    ORV_FUZZ_CHECK(m.grace_seconds >= 0 && m.bucket_size > 0);
    const EventSchedule schedule = c->ScheduleOf(id);
    for (const std::int64_t t : {std::int64_t{1'798'502'400}, std::int64_t{1'800'000'000}}) {
      const EventWindow w = schedule.WindowAt(t);
      ORV_FUZZ_CHECK(w.EndsAt >= w.StartsAt);
      if (w.IsActive) ORV_FUZZ_CHECK(t >= w.StartsAt && t < w.EndsAt);
    }
    (void)c->ServerConfigJson(id).dump();
    (void)c->ContentVersion(id);
  }
}

// The remote configuration: whatever the file holds, the answer is an object with values.
void RemoteConfigFile(std::string_view text) {
  RemoteConfig config(ScratchFile(text));
  const auto answer = orv::ParseJson(config.Answer());
  ORV_FUZZ_CHECK(answer && answer->is_object() && (*answer)["values"].is_object());
}

// The product catalogue: a file it takes is bounded, and every price lies within its band.
void ProductCatalogueFile(std::string_view text) {
  using orv::store::ProductCatalogue;
  std::string error;
  const auto c = ProductCatalogue::Parse(text, &error);
  if (!c) {
    ORV_FUZZ_CHECK(!error.empty());
    return;
  }
  ORV_FUZZ_CHECK(c->products().size() <= ProductCatalogue::kMaxProducts);
  for (const auto& p : c->products()) {
    ORV_FUZZ_CHECK(!p.id.empty() && p.prices.size() <= ProductCatalogue::kMaxPrices);
    ORV_FUZZ_CHECK(c->Find(p.id) != nullptr);
    for (const auto& band : p.prices) {
      ORV_FUZZ_CHECK(band.min_micros >= 0 && band.min_micros <= band.amount_micros &&
                     band.amount_micros <= band.max_micros);
      ORV_FUZZ_CHECK(p.InBand(band.currency, band.amount_micros));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 8) {
    case 0: Decoding(text); break;
    case 1: Parameters(text); break;
    case 2: Bearer(text); break;
    case 3: Origin(text); break;
    case 4: SettingsFile(text); break;
    case 5: EventScheduleFile(text); break;
    case 6: RemoteConfigFile(text); break;
    default: ProductCatalogueFile(text); break;
  }
  return 0;
}
