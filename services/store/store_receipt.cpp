/*
 * Signs and checks store receipts and formats prices for display. SignReceipt encodes the fields
 * as JSON, then Base64, and appends a MAC of that encoded text; VerifyReceipt undoes this in
 * reverse, checking the MAC before it decodes the body and the form of each field last. Both sides
 * must use the same key and the same JSON field names.
 */
#include "services/store/store_receipt.h"

#include <cstdio>

#include "engine/platform/codec.h"
#include "engine/platform/json_record.h"

namespace orv::store {
namespace {

// A view and not a copy: the string behind it must live until the call using it returns.
std::span<const std::uint8_t> BytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

bool IsIdText(const std::string& s, std::size_t max) {
  if (s.empty() || s.size() > max) return false;
  for (unsigned char c : s)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

bool IsCurrency(const std::string& s) {
  if (s.size() != 3) return false;
  for (char c : s)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

}  // namespace

std::string SignReceipt(const StoreReceipt& r, std::span<const std::uint8_t> key) {
  Json j = {{"tid", r.transaction_id}, {"pid", r.product_id},   {"acct", r.account},
            {"price", r.price_micros}, {"cur", r.currency},      {"ts", r.purchased_ms}};
  const std::string body = codec::Base64Encode(BytesOf(j.dump()));
  // The MAC covers the Base64 text, not the JSON, so checking it never depends on how the JSON
  // would be written again. The dot is not in the Base64 alphabet, so it separates the parts
  // without ambiguity.
  return body + "." + codec::Base64Encode(codec::HmacSha256(key, BytesOf(body)));
}

std::optional<StoreReceipt> VerifyReceipt(std::string_view text, std::span<const std::uint8_t> key,
                                          ReceiptFault* fault) {
  auto fail = [&](ReceiptFault f) -> std::optional<StoreReceipt> {
    if (fault) *fault = f;
    return std::nullopt;
  };
  if (fault) *fault = ReceiptFault::None;
  if (text.empty() || text.size() > kMaxReceiptChars || key.empty()) return fail(ReceiptFault::Malformed);
  const auto dot = text.find('.');
  // Exactly one dot is allowed; a second would leave it unclear where the signature starts.
  if (dot == std::string_view::npos || text.find('.', dot + 1) != std::string_view::npos)
    return fail(ReceiptFault::Malformed);
  const std::string_view body = text.substr(0, dot);
  const auto mac = codec::Base64Decode(text.substr(dot + 1));
  if (!mac) return fail(ReceiptFault::Malformed);
  // The signature is judged before the body is read: nothing of a forged body is parsed.
  if (!codec::ConstantTimeEqual(*mac, codec::HmacSha256(key, BytesOf(body)))) return fail(ReceiptFault::BadSignature);
  const auto raw = codec::Base64Decode(body);
  if (!raw) return fail(ReceiptFault::Malformed);
  const auto j = ParseJson(std::string_view(reinterpret_cast<const char*>(raw->data()), raw->size()));
  if (!j || !j->is_object()) return fail(ReceiptFault::Malformed);
  StoreReceipt r;
  auto text_of = [&](const char* name, std::string& out) {
    auto it = j->find(name);
    if (it == j->end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  auto int_of = [&](const char* name, std::int64_t& out) {
    auto it = j->find(name);
    if (it == j->end() || !it->is_number_integer()) return false;
    out = it->get<std::int64_t>();
    return true;
  };
  if (!text_of("tid", r.transaction_id) || !text_of("pid", r.product_id) || !text_of("acct", r.account) ||
      !text_of("cur", r.currency) || !int_of("price", r.price_micros) || !int_of("ts", r.purchased_ms))
    return fail(ReceiptFault::Malformed);
  // A valid signature shows who signed, not that the values make sense, so the ranges are still
  // checked. The price limit equals 10000000 currency units.
  if (!IsIdText(r.transaction_id, 128) || !IsIdText(r.product_id, 128) || !IsIdText(r.account, 128) ||
      !IsCurrency(r.currency) || r.price_micros < 0 || r.price_micros > 10'000'000'000'000LL || r.purchased_ms < 0)
    return fail(ReceiptFault::Malformed);
  return r;
}

// Rounds to the nearest cent and drops the decimals of a whole amount: 990000 gives "0.99" and
// 50000 gives "0.05". Negative amounts are shown as "0".
std::string FormatPriceMicros(std::int64_t micros) {
  if (micros < 0) micros = 0;
  const std::int64_t whole = micros / 1'000'000;
  std::int64_t cents = (micros % 1'000'000 + 5'000) / 10'000;
  std::int64_t w = whole;
  // Rounding can reach a full unit: 1999999 gives 1 and 100 cents, which carries over to "2".
  if (cents >= 100) {
    ++w;
    cents -= 100;
  }
  if (cents == 0) return std::to_string(w);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(cents));
  return std::to_string(w) + "." + buf;
}

}  // namespace orv::store
