// A load generator for tremor-scores, on loopback only: CLIENTS threads, each a player that posts a
// rising score and reads its rank, in turn, until SECONDS have passed or MAX requests have been
// made in all. Prints requests per second and latency percentiles.
//
//   scores_load PORT[,PORT...] [CLIENTS=200] [SECONDS=30] [MAX=2000000]
//
// The server must allow many requests from one address (--address-rate) and many writes by one
// player (--player-rate); the clients spread over the ports in turn.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kBoard = "tremor.load.experience";

struct Totals {
  std::mutex mutex;
  std::vector<double> latenciesMs;
  long errors = 0;
  std::map<std::string, long> errorKinds;  // "HTTP 503", "no answer: Read" and so on
};

void player(int port, Clock::time_point until, std::atomic<long>& budget, Totals& totals) {
  httplib::Client http("127.0.0.1", port);
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
  http.set_connection_timeout(2);
  http.set_read_timeout(5);
  std::vector<double> mine;
  std::map<std::string, long> errors;
  std::string token, id;
  // 200 clients connecting at once overflow the server's short accept queue; like the game, a
  // client that could not connect tries again.
  for (int attempt = 0; attempt < 3 && token.empty(); ++attempt) {
    if (const httplib::Result r = http.Post("/v1/players", "", "application/json"); r && r->status == 201) {
      const nlohmann::json body = nlohmann::json::parse(r->body);
      token = body["token"];
      id = body["id"];
    }
  }
  const httplib::Headers auth{{"Authorization", "Bearer " + token}};
  const std::string scores = std::string("/v1/leaderboards/") + kBoard + "/scores";
  const std::string rank = std::string("/v1/leaderboards/") + kBoard + "/rank/" + id;
  for (long score = 1; !token.empty() && Clock::now() < until && budget.fetch_sub(2) > 0; ++score) {
    for (int read = 0; read < 2; ++read) {
      const Clock::time_point start = Clock::now();
      const httplib::Result r =
          read ? http.Get(rank)
               : http.Post(scores, auth, "{\"score\": " + std::to_string(score) + "}", "application/json");
      mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!r)
        ++errors["no answer: " + httplib::to_string(r.error())];
      else if (r->status != 200)
        ++errors["HTTP " + std::to_string(r->status)];
    }
  }
  std::lock_guard lock(totals.mutex);
  totals.latenciesMs.insert(totals.latenciesMs.end(), mine.begin(), mine.end());
  if (token.empty()) ++errors["no player made"];
  for (const auto& [kind, count] : errors) {
    totals.errorKinds[kind] += count;
    totals.errors += count;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scores_load PORT[,PORT...] [CLIENTS=200] [SECONDS=30] [MAX=2000000]\n");
    return 2;
  }
  std::vector<int> ports;
  std::stringstream list(argv[1]);
  for (std::string p; std::getline(list, p, ',');) ports.push_back(std::stoi(p));
  const int clients = argc > 2 ? std::clamp(std::stoi(argv[2]), 1, 1000) : 200;
  const int seconds = argc > 3 ? std::clamp(std::stoi(argv[3]), 1, 300) : 30;
  std::atomic<long> budget = argc > 4 ? std::stol(argv[4]) : 2000000;

  Totals totals;
  const Clock::time_point start = Clock::now(), until = start + std::chrono::seconds(seconds);
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back(player, ports[static_cast<size_t>(i) % ports.size()], until, std::ref(budget),
                         std::ref(totals));
  for (std::thread& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double>& l = totals.latenciesMs;
  std::sort(l.begin(), l.end());
  const auto at = [&](double q) {
    return l.empty() ? 0.0 : l[std::min(l.size() - 1, static_cast<size_t>(q * l.size()))];
  };
  std::printf(
      "%zu requests in %.1f s from %d clients on %zu server(s): %.0f requests/s, p50 %.2f ms, p99 %.2f ms, "
      "max %.2f ms, %ld errors\n",
      l.size(), elapsed, clients, ports.size(), l.size() / elapsed, at(0.5), at(0.99),
      l.empty() ? 0.0 : l.back(), totals.errors);
  for (const auto& [kind, count] : totals.errorKinds) std::printf("  %ld x %s\n", count, kind.c_str());
  return totals.errors == 0 ? 0 : 1;
}
