#pragma once
// The game server's judgement of a store receipt ("verifypurchase") and the note that its grant
// is done ("finishpurchase"). The purchase controller grants only on a verified answer.
#include <functional>
#include <string>

#include "services/store/store_service.h"

namespace orv::online {
class FunctionsClient;
}

namespace orv {

struct VerifyAnswer {
  enum class Kind { Verified, Refused, Unreachable } kind = Kind::Unreachable;
  bool grant = false;       // Verified: the game may grant it now
  bool consumable = true;
  std::string code;         // Refused: the server's error code
};

class ReceiptVerifier {
 public:
  virtual ~ReceiptVerifier() = default;
  virtual void Verify(const store::StoreTransaction& tx, std::function<void(VerifyAnswer)> done) = 0;
  virtual void Finish(const std::string& transaction_id, std::function<void(bool ok)> done) = 0;
};

class ServerReceiptVerifier final : public ReceiptVerifier {
 public:
  explicit ServerReceiptVerifier(online::FunctionsClient& functions) : functions_(functions) {}
  void Verify(const store::StoreTransaction& tx, std::function<void(VerifyAnswer)> done) override;
  void Finish(const std::string& transaction_id, std::function<void(bool ok)> done) override;

  // The server's answer to a verification (outside input: type-checked, the ids compared).
  static VerifyAnswer Read(const store::StoreTransaction& tx, bool ok, const std::string* body);

 private:
  online::FunctionsClient& functions_;
};

}  // namespace orv
