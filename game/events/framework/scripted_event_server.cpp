/*
 * Feeds a real functions client from an in-memory board: the client's transport lands in Answer(),
 * which logs the call, lets `script` reply first and otherwise writes the wire text. SetBucket()
 * and EditBoard() change the board and mark its cached text stale. Replies named by `hold` queue
 * up until DeliverHeld().
 */
#include "game/events/framework/scripted_event_server.h"

namespace orv::events {
namespace {

constexpr const char* kNames[] = {"Nova",   "Orion",  "Vega",   "Lyra",  "Cosmo",  "Rigel",  "Astra",
                                  "Quasar", "Nebula", "Pulsar", "Comet", "Zenith", "Kepler", "Sol"};

}  // namespace

ScriptedEventServer::ScriptedEventServer(EventModeId mode) : mode_(ModeDescriptors::Of(mode)) {
  // The function's name is whatever follows the URL's last slash; it must match the mode's
  // descriptor for claims and joins to be recognised.
  functions_ = std::make_unique<online::FunctionsClient>(
      online::FunctionEndpoints{},
      [](bool, std::function<void(std::optional<std::string>)> done) { done(std::string("demo-token")); },
      [this](HttpRequest r, HttpCallback done) { Answer(r.url.substr(r.url.rfind('/') + 1), r.body, std::move(done)); });
}

ScriptedEventServer::~ScriptedEventServer() = default;

void ScriptedEventServer::SetBucket(const EventWindow& window, const Bucket& bucket) {
  BoardAnswer& b = EditBoard();
  b = BoardAnswer{};
  b.success = true;
  b.window = window;
  b.rows_included = true;
  b.member_count = bucket.members;
  b.promote_count = bucket.promote;
  b.demote_count = bucket.demote;
  // Ranks start at 1, so an own rank of 0 marks no row as the player's.
  for (std::int32_t i = 1; i <= bucket.members; ++i) {
    RowRecord row;
    const bool own = i == bucket.own_rank;
    row.user_id = own ? "me" : "u" + std::to_string(i);
    // Rank 3 gives "Lyra121": name 3 of the 14, then 100 + 21. The modulus must follow the size of
    // kNames.
    row.player_name = own ? "You" : std::string(kNames[i % 14]) + std::to_string(100 + i * 7 % 900);
    if (i == 2 && !own) row.player_name = "<color=#ff0000><b>Hax0r</b></color>";
    row.country_code = bucket.country ? bucket.country(i) : "DE";
    if (bucket.score) row.best = bucket.score(i);
    row.stage = bucket.stage ? bucket.stage(i) : 0;
    row.rank = i;
    b.rows.push_back(std::move(row));
  }
  PlayerRecord p;
  p.user_id = "me";
  p.player_name = "You";
  p.has_chosen_name = true;
  p.joined = bucket.own_rank > 0;
  p.rank = bucket.own_rank;
  b.player = p;
}

const std::string& ScriptedEventServer::BoardText() {
  // A reference from EditBoard() kept past this point changes the board without marking it stale,
  // so call EditBoard() again for each later change.
  if (dirty_) {
    board_text_ = EventWire::WriteBoard(mode_, board_).dump();
    dirty_ = false;
  }
  return board_text_;
}

void ScriptedEventServer::DeliverHeld() {
  // The queue is emptied before any callback runs: a callback may send a new call that is held
  // too, and that one waits for the next delivery.
  std::vector<std::function<void()>> held = std::move(held_);
  held_.clear();
  for (auto& deliver : held) deliver();
}

void ScriptedEventServer::Answer(const std::string& function, const std::string& body, HttpCallback done) {
  // Wrapped before anything replies, so scripted answers are held back as well.
  if (hold && hold(function))
    done = [this, done = std::move(done)](HttpResponse r) {
      held_.push_back([done, r = std::move(r)] { done(r); });
    };
  ++requests_;
  calls_.push_back(function);
  bodies_.push_back(body);
  // A scripted reply to a join returns here, leaving the player's joined flag as it was.
  if (script)
    if (std::optional<HttpResponse> own = script(function)) return done(std::move(*own));
  HttpResponse resp;
  resp.answered = true;
  resp.status = 200;
  if (function == mode_.functions.claim) {
    ClaimAnswer a;
    a.success = true;
    a.result = result;
    Json j = EventWire::WriteClaim(mode_, a);
    if (decorate) decorate(function, j);
    resp.body = j.dump();
  } else if (function == mode_.functions.join) {
    // Remembered, as a server does: later boards answer the player joined.
    if (board_.player) EditBoard().player->joined = true;
    BoardAnswer a = board_;
    // Cleared on the copy only; the board still carries the owed result in later answers.
    a.pending_result.reset();
    Json j = EventWire::WriteBoard(mode_, a);
    if (decorate) decorate(function, j);
    resp.body = j.dump();
  } else if (decorate) {
    // Written afresh for each call, so the decoration never gets into the cached text.
    Json j = EventWire::WriteBoard(mode_, board_);
    decorate(function, j);
    resp.body = j.dump();
  } else {
    resp.body = BoardText();
  }
  done(std::move(resp));
}

}  // namespace orv::events
