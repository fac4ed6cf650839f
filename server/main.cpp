// tremor-scores: the shared leaderboard server of the game. See the README for the API and flags.
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "server/api.h"
#include "server/redis_store.h"
#include "server/sqlite_store.h"

namespace {

// Settings from the command line; a flag that is absent leaves its default here, and `main` treats
// the result as read-only after `parse`.
struct Flags {
  std::string host = "127.0.0.1";
  // 0 asks the system for a free port, which `main` reads back from the bind.
  int port = 8787;
  std::string store = "sqlite:scores.db";
  // Both empty means plain HTTP; `parse` refuses one without the other.
  std::string tlsCert, tlsKey;
  // A keep-alive connection holds its request thread until it closes: with fewer threads than
  // connected clients, the others wait for seconds.
  int threads = 256;
  scores::ApiOptions api;
};

// An empty `why` is a request for help and exits with 0; otherwise the reason is printed first and
// the exit status is 2, apart from the 1 that `main` returns for failures at run time. It never
// returns, so callers need no path after it.
[[noreturn]] void usage(const std::string& why) {
  if (!why.empty()) std::cerr << "tremor-scores: " << why << "\n";
  std::cerr << "usage: tremor-scores [--listen HOST:PORT] [--store sqlite:FILE|redis://HOST:PORT]\n"
               "                     [--tls-cert FILE --tls-key FILE] [--threads N]\n"
               "                     [--address-rate PER_SECOND] [--address-burst N]\n"
               "                     [--player-rate PER_MINUTE] [--player-burst N]\n"
               "                     [--gain-per-quake N] [--min-quake-seconds S]\n"
               "                     [--cors-origin ORIGIN] [--clock-offset SECONDS]\n";
  std::exit(why.empty() ? 0 : 2);
}

// Parses the whole of `text` as a number within `low` and `high`, both included, or ends the
// program through `usage`.
double number(const std::string& flag, const std::string& text, double low, double high) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // `end` must reach the terminator, so "80x" is refused. The range test is negated as a whole
  // because NaN fails both comparisons and is refused too.
  if (text.empty() || *end != '\0' || !(v >= low && v <= high))
    usage(flag + ": expected a number from " + std::to_string(low) + " to " + std::to_string(high));
  return v;
}

// Reads the arguments left to right, so a repeated flag keeps its last value.
Flags parse(int argc, char** argv) {
  Flags f;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the argument after the flag and moves `i` onto it, so the loop's own step goes on to
    // the next flag. Call it once per flag.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(a + ": missing value");
      return argv[++i];
    };
    if (a == "--listen") {
      const std::string v = value();
      // The last colon, since an IPv6 host has colons of its own. "localhost:9000" splits at index
      // 9 into host "localhost" and port 9000.
      const size_t colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0) usage("--listen: expected HOST:PORT");
      f.host = v.substr(0, colon);
      // An IPv6 host is written in brackets to set it apart from the port; the bind takes it
      // without them.
      if (f.host.size() > 2 && f.host.front() == '[' && f.host.back() == ']')
        f.host = f.host.substr(1, f.host.size() - 2);
      f.port = static_cast<int>(number(a, v.substr(colon + 1), 0, 65535));
    } else if (a == "--store")
      f.store = value();
    else if (a == "--tls-cert")
      f.tlsCert = value();
    else if (a == "--tls-key")
      f.tlsKey = value();
    else if (a == "--threads")
      f.threads = static_cast<int>(number(a, value(), 1, 1024));
    else if (a == "--address-rate")
      f.api.addressPerSecond = number(a, value(), 0.001, 1e9);
    else if (a == "--address-burst")
      f.api.addressBurst = number(a, value(), 1, 1e9);
    else if (a == "--player-rate")
      f.api.playerPerMinute = number(a, value(), 0.001, 1e9);
    else if (a == "--player-burst")
      f.api.playerBurst = number(a, value(), 1, 1e9);
    else if (a == "--gain-per-quake")
      f.api.gain.gainPerQuake = static_cast<int64_t>(number(a, value(), 1, 2147483647));
    else if (a == "--min-quake-seconds")
      f.api.gain.minQuakeSeconds = number(a, value(), 0.001, 1e6);
    else if (a == "--cors-origin")
      f.api.corsOrigin = value();
    else if (a == "--clock-offset")
      f.api.clockOffsetSeconds = static_cast<int64_t>(number(a, value(), -1e10, 1e10));
    else if (a == "--help" || a == "-h")
      usage("");
    else
      usage("unknown argument \"" + a + "\"");
  }
  if (f.tlsCert.empty() != f.tlsKey.empty()) usage("--tls-cert and --tls-key go together");
  return f;
}

// Chooses the store by the prefix of `address`. A malformed address ends in `usage`, while a store
// that cannot be opened or reached throws StoreError to the caller.
std::unique_ptr<scores::Store> openStore(const std::string& address) {
  // The prefix is 7 characters long, so a bare "sqlite:" with no file name falls through to the
  // usage message.
  if (address.rfind("sqlite:", 0) == 0 && address.size() > 7)
    return std::make_unique<scores::SqliteStore>(address.substr(7));
  if (address.rfind("redis://", 0) == 0) {
    const std::string rest = address.substr(8);
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) usage("--store: expected redis://HOST:PORT");
    return std::make_unique<scores::RedisStore>(
        rest.substr(0, colon), static_cast<int>(number("--store", rest.substr(colon + 1), 1, 65535)));
  }
  usage("--store: expected sqlite:FILE or redis://HOST:PORT");
}

}  // namespace

int main(int argc, char** argv) {
  const Flags flags = parse(argc, argv);
  // SIGINT and SIGTERM are taken by one thread that stops the server; the others never see them.
  sigset_t stopSignals;
  // Blocked before the store, the stopper and the request threads exist, because a new thread
  // inherits its creator's mask. `sigwait` also needs the signals blocked, or their default action
  // would end the process.
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed would otherwise kill the process; ignored, the
  // write just returns an error.
  signal(SIGPIPE, SIG_IGN);

  // No statistics of SQLite's memory use: they take one lock around every allocation of every
  // connection. Set before SQLite starts.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // Declared before `api`, which keeps a reference to it, so it is destroyed after.
  std::unique_ptr<scores::Store> store;
  try {
    store = openStore(flags.store);
  } catch (const scores::StoreError& e) {
    std::cerr << "tremor-scores: " << e.what() << "\n";
    return 1;
  }
  std::unique_ptr<httplib::Server> server;
  if (flags.tlsCert.empty()) {
    server = std::make_unique<httplib::Server>();
  } else {
    auto tls = std::make_unique<httplib::SSLServer>(flags.tlsCert.c_str(), flags.tlsKey.c_str());
    // The constructor does not throw on a bad certificate or key; this is where that shows.
    if (!tls->is_valid()) {
      std::cerr << "tremor-scores: cannot use the certificate " << flags.tlsCert << " with the key "
                << flags.tlsKey << "\n";
      return 1;
    }
    server = std::move(tls);
  }
  const int threads = flags.threads;
  // The server calls this when it starts listening and owns the pool it gets.
  server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  server->set_tcp_nodelay(true);
  // These limits, in seconds but for the request count, keep an idle or stalled client from
  // holding a request thread for long.
  server->set_keep_alive_timeout(5);
  server->set_keep_alive_max_count(1000);
  server->set_read_timeout(5);
  server->set_write_timeout(5);
  scores::Api api(*store, flags.api);
  api.mount(*server);

  // Binding comes before the stopper thread starts, so a failure here can return with no thread to
  // join. With port 0 the bind happens on this line, and the next check only looks for a negative
  // result.
  const int port = flags.port == 0 ? server->bind_to_any_port(flags.host) : flags.port;
  if (port < 0 || (flags.port != 0 && !server->bind_to_port(flags.host, flags.port))) {
    std::cerr << "tremor-scores: cannot listen on " << flags.host << ":" << flags.port << "\n";
    return 1;
  }
  std::thread stopper([&server, stopSignals] {
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    server->stop();
  });
  std::cout << "tremor-scores listening on " << flags.host << ":" << port << " with " << flags.store
            << std::endl;
  // Blocks until the stopper calls `stop` or the server fails.
  const bool ok = server->listen_after_bind();
  if (!ok) std::cerr << "tremor-scores: the server stopped with an error\n";
  // The stopper thread waits for a signal; send it one of ours if the server ended by itself.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // A joinable std::thread that is destroyed terminates the program, and the lambda refers to
  // `server`, so it must end first.
  stopper.join();
  return ok ? 0 : 1;
}
