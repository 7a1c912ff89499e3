#pragma once
// The online services on the service root: the authentication session, the cloud-function client,
// the cloud save and the account flows, created together and stepped once per frame. The root
// fills in the server address and the shell's hooks (scenes, popups) before Init.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "game/online/account_controller.h"
#include "game/online/cloud_save_controller.h"

namespace orv::auth {
class ServerAuthService;
}

namespace orv::online {

class AuthController;
class FunctionsClient;

class OnlineServices final : public Component {
 public:
  // "http://host:port" of the game server.
  std::string serverAddress = "http://127.0.0.1:8787";
  CloudSaveController::Shell cloudShell;
  // Whether the install can keep an account it makes; none: it can (no guest is made otherwise).
  std::function<bool()> canKeepAccount;
  AccountController::Ui accountUi;

  // What is built on these services (the event modes): made at the end of Build, told of pause and
  // quit, and dropped before the functions client it sends through.
  struct Extension {
    virtual ~Extension() = default;
    virtual void OnLeave() {}
  };
  std::function<std::unique_ptr<Extension>(OnlineServices&)> makeEvents;

  OnlineServices();
  ~OnlineServices();

  // Builds the services (once) and installs the cloud save behind the boot gate's hooks.
  void Build();
  // Starts the authentication session (the boot gate's step).
  void Init();

  AuthController* auth() const { return auth_.get(); }
  FunctionsClient* functions() const { return functions_.get(); }
  CloudSaveController* cloud() const { return cloud_.get(); }
  AccountController* account() const { return account_.get(); }
  Extension* events() const { return events_.get(); }

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<auth::ServerAuthService> service_;
  std::unique_ptr<AuthController> auth_;
  std::unique_ptr<FunctionsClient> functions_;
  std::unique_ptr<CloudSaveController> cloud_;
  std::unique_ptr<AccountController> account_;
  std::unique_ptr<Extension> events_;
  Connection signed_out_;
};

}  // namespace orv::online
