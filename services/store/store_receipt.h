#pragma once
// The signed receipt of one store transaction, shared by the client (which hands it on) and the
// game server (which judges it). A receipt is "<Base64 of the JSON body>.<Base64 of its
// HMAC-SHA-256>"; the key belongs to the store and the server, never to the game.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv::store {

struct StoreReceipt {
  std::string transaction_id;
  std::string product_id;
  std::string account;        // the game account the purchase was made for
  std::int64_t price_micros = 0;
  std::string currency;       // ISO 4217
  std::int64_t purchased_ms = 0;
};

enum class ReceiptFault { None, Malformed, BadSignature };

// Receipts longer than this are refused unread.
inline constexpr std::size_t kMaxReceiptChars = 4096;

std::string SignReceipt(const StoreReceipt& receipt, std::span<const std::uint8_t> key);

// The receipt when its signature holds under `key` and every field is in form; otherwise the fault.
std::optional<StoreReceipt> VerifyReceipt(std::string_view text, std::span<const std::uint8_t> key,
                                          ReceiptFault* fault = nullptr);

// An amount in micros written as the store shows it ("0.99", "12", "1.50").
std::string FormatPriceMicros(std::int64_t micros);

}  // namespace orv::store
