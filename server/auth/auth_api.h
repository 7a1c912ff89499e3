#pragma once
// The accounts' wire: the /auth/v1/ operations (sign-up, sign-in, link, token refresh, lookup,
// password reset, sign-out, deletion) and the reset page, and the JSON shape of their answers.
#include <string>

#include "engine/platform/json_record.h"
#include "server/auth/auth_errors.h"
#include "server/auth/auth_service.h"
#include "server/core/rate_limiter.h"
#include "server/core/server_clock.h"
#include "server/http/routes.h"
#include "server/settings/settings.h"

namespace orv::server {

// Paths whose failures answer in the auth shape (AuthErrorJson).
bool IsAuthPath(const std::string& path);
std::string AuthErrorJson(const AuthFailure& f);
void SendAuthError(http::Response& res, const AuthFailure& f);
// The caller of a request as the bearer functions see it.
BearerCaller BearerOf(AuthService& auth, const http::Request& req);

void RegisterAuthRoutes(RouteHost& host, AuthService& auth, RateLimiter& limiter, const ServerSettings& settings,
                        NowMs now);

}  // namespace orv::server
