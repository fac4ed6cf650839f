// The score server's HTTP API (version 1) over a store: routes, checks of every input, tokens,
// rate limits and CORS. Every answer is JSON; bad input gets a 4xx with {"error": TEXT}.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "server/rate_limit.h"
#include "server/store.h"

namespace httplib {
class Server;
}

namespace scores {

struct ApiOptions {
  GainRule gain;
  double addressPerSecond = 50;  // requests per second from one client address
  double addressBurst = 100;
  double playerPerMinute = 30;  // writes per minute by one player
  double playerBurst = 10;
  std::string corsOrigin = "*";
  int64_t clockOffsetSeconds = 0;  // added to the clock, to rehearse a later day
};

inline constexpr size_t kMaxBody = 4096;
inline constexpr size_t kMaxNameChars = 24;
inline constexpr int kMaxLimit = 100;
inline constexpr int64_t kMaxScore = 2147483647;  // the game's experience total is an int

class Api {
 public:
  Api(Store& store, ApiOptions options);
  // Installs the routes and the handlers of errors on `server`.
  void mount(httplib::Server& server);

 private:
  int64_t now() const;

  Store& store_;
  ApiOptions options_;
  RateLimit byAddress_;
  RateLimit byPlayer_;
};

}  // namespace scores
