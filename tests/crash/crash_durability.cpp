// Kills the headless game with SIGKILL at random moments while scripted quakes store energy, gold,
// score, counters and layout, then reopens the store each time and checks that every write that had
// returned before the kill is there and that the store opens cleanly.
//
// usage: tremor_crash TREMOR_BINARY [KILLS] [SEED]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/log.h"
#include "host/store.h"

namespace fs = std::filesystem;

namespace {

std::string unhex(const std::string& h) {
  if (h == "-") return "";
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

// What the journal says of one key: the value of the last write that returned, and the values of
// writes begun after it (one of which may have reached the disk before the kill).
struct KeyState {
  int kind = 0;
  bool done = false;
  std::string lastDone;
  std::vector<std::string> inFlight;
};

std::map<std::string, KeyState> readJournal(const std::string& file) {
  std::map<std::string, KeyState> keys;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string phase, key, value;
    int kind = 0;
    if (!(ss >> phase >> key >> kind >> value)) continue;  // a line cut by the kill
    KeyState& k = keys[unhex(key)];
    k.kind = kind;
    if (phase == "B") {
      k.inFlight.push_back(unhex(value));
    } else if (phase == "D") {
      k.done = true;
      k.lastDone = unhex(value);
      k.inFlight.clear();
    }
  }
  return keys;
}

std::string storedValue(host::SettingsStore& s, const std::string& key, int kind) {
  if (!s.hasKey(key)) return "<missing>";
  switch (kind) {
    case 1: return std::to_string(s.getInt(key));
    case 2: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(s.getFloat(key)));
      return buf;
    }
    default: return s.getString(key);
  }
}

std::string makeScript(std::mt19937& rng) {
  std::ostringstream out;
  std::uniform_int_distribution<int> pct(0, 99);
  for (int f = 0; f < 20000; ++f) {
    if (f % 2 == 0) out << f << " accel " << (pct(rng) < 50 ? "0.9" : "-0.2") << "\n";
    if (pct(rng) < 20) out << f << " tap\n";
    if (f % 7 == 0) out << f << " send energy saveEnergy\n";
    if (f % 11 == 0) out << f << " send gold saveGold\n";
    if (f % 13 == 0) out << f << " send LeaderBoardManager saveScore\n";
    if (f % 17 == 0) out << f << " send Button_Vocano UpdateVcount\n";
    if (f % 19 == 0) out << f << " send Button_wave UpdateWaveCount\n";
    if (f % 23 == 0) out << f << " send \"Main Camera\" clearOldtime\n";
    if (f % 29 == 0) out << f << " send switchMenu saveShell\n";
    if (f % 31 == 0) out << f << " send energy addEnergy\n";
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TREMOR_BINARY [KILLS] [SEED]\n", argv[0]);
    return 2;
  }
  const std::string binary = argv[1];
  const int kills = argc > 2 ? std::atoi(argv[2]) : 200;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10))
                                 : static_cast<unsigned>(std::random_device{}());
  std::printf("crash durability: %d kills, seed %u\n", kills, seed);
  std::mt19937 rng(seed);
  const fs::path dir = fs::temp_directory_path() / ("tremor-crash-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const std::string script = (dir / "input.txt").string(), journal = (dir / "journal.txt").string();
  std::ofstream(script) << makeScript(rng);
  std::uniform_int_distribution<int> delayMs(30, 900);
  int checkedKeys = 0, failures = 0;
  for (int i = 0; i < kills && failures == 0; ++i) {
    fs::remove(journal);
    const pid_t child = fork();
    if (child == 0) {
      setenv("TREMOR_STORE_JOURNAL", journal.c_str(), 1);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      const std::string data = (dir / "data").string();
      execl(binary.c_str(), binary.c_str(), "--headless", "--scene", "scene-main", "--data", data.c_str(), "--input",
            script.c_str(), "--frames", "20000", "--seed", std::to_string(i + 1).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      std::fprintf(stderr, "could not start %s\n", binary.c_str());
      return 2;
    }
    host::SettingsStore store((dir / "data" / "settings.db").string());
    for (const auto& line : store.log().lines()) {
      std::fprintf(stderr, "kill %d: the store did not open cleanly: %s\n", i, line.c_str());
      ++failures;
    }
    for (const auto& [key, state] : readJournal(journal)) {
      if (!state.done) continue;
      const std::string got = storedValue(store, key, state.kind);
      bool ok = got == state.lastDone;
      for (const auto& v : state.inFlight) ok = ok || got == v;
      ++checkedKeys;
      if (!ok) {
        std::fprintf(stderr, "kill %d: %s holds %s, but the last write that returned was %s\n", i, key.c_str(),
                     got.c_str(), state.lastDone.c_str());
        ++failures;
      }
    }
  }
  std::printf("crash durability: %d keys checked after %d kills, %d failures (seed %u)\n", checkedKeys, kills,
              failures, seed);
  fs::remove_all(dir);
  return failures == 0 && checkedKeys > 0 ? 0 : 1;
}
