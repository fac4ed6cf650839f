// Kills the headless game with SIGKILL at random moments while scripted quakes, purchases and scene
// reloads store energy, gold, score, counters and layout, then reopens the store each time and
// checks that every write that had returned before the kill is there, that the store opens cleanly
// and that nothing was moved aside. Then kills during the stores' first creation, and right after
// a purchase began its writes (paid and bought together or not at all). With --two-starts, starts
// two games at once on one new folder, again and again.
//
// usage: tremor_crash TREMOR_BINARY [KILLS] [SEED]
//        tremor_crash --two-starts TREMOR_BINARY [ROUNDS]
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

// The log that the stores of these tests write to.
host::Log& testLog() {
  static host::Log log;
  return log;
}

std::string unhex(const std::string& h) {
  if (h == "-") return "";
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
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
    case 1:
      return std::to_string(s.getInt(key));
    case 2: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(s.getFloat(key)));
      return buf;
    }
    default:
      return s.getString(key);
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
    if (f % 97 == 0) out << f << " send LeaderBoardManager reload\n";  // a scene reload
    if (f % 41 == 0) out << f << " send Button_Vocano showVolcano\n";  // a purchase, when energy allows
  }
  return out.str();
}

pid_t startGame(const std::string& binary, const std::string& data, const std::string& script,
                const std::string& journal, long frames, int seed, const std::string& errFile = "/dev/null") {
  const pid_t child = fork();
  if (child == 0) {
    setenv("TREMOR_STORE_JOURNAL", journal.c_str(), 1);
    const int devnull = open("/dev/null", O_WRONLY);
    const int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(devnull, 1);
    dup2(errFd, 2);
    execl(binary.c_str(), binary.c_str(), "--headless", "--scene", "scene-main", "--data", data.c_str(),
          "--input", script.c_str(), "--frames", std::to_string(frames).c_str(), "--seed",
          std::to_string(seed).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

int asideFiles(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    n += e.path().filename().string().find("unusable") != std::string::npos;
  return n;
}

// Reopens the store after a kill: it must open with no line (an empty file is a new store, so a
// kill during its creation leaves nothing to complain of), nothing may have been moved aside, and
// every write the journal shows as returned must be there. Gives the number of failures.
int checkStore(const fs::path& data, const std::string& journal, const std::string& what, int& checkedKeys) {
  int failures = 0;
  testLog().clear();
  host::SettingsStore store((data / "settings.db").string(), &testLog());
  for (const auto& line : testLog().lines()) {
    std::fprintf(stderr, "%s: the store did not open cleanly: %s\n", what.c_str(), line.c_str());
    ++failures;
  }
  if (asideFiles(data) > 0) {
    std::fprintf(stderr, "%s: a file was moved aside\n", what.c_str());
    ++failures;
  }
  for (const auto& [key, state] : readJournal(journal)) {
    if (!state.done) continue;
    const std::string got = storedValue(store, key, state.kind);
    bool ok = got == state.lastDone;
    for (const auto& v : state.inFlight) ok = ok || got == v;
    ++checkedKeys;
    if (!ok) {
      std::fprintf(stderr, "%s: %s holds %s, but the last write that returned was %s\n", what.c_str(),
                   key.c_str(), got.c_str(), state.lastDone.c_str());
      ++failures;
    }
  }
  return failures;
}

// Whether the journal holds the start of a write of the whole number `value` to `key`.
bool journalBegan(const std::string& journal, const std::string& key, int value) {
  std::ifstream in(journal);
  std::string line;
  std::string hexKey;
  for (unsigned char c : key) {
    static const char* digits = "0123456789abcdef";
    hexKey += digits[c >> 4];
    hexKey += digits[c & 15];
  }
  std::string hexValue;
  for (char c : std::to_string(value)) hexValue += "3" + std::string(1, c);
  while (std::getline(in, line))
    if (line == "B " + hexKey + " 1 " + hexValue) return true;
  return false;
}

// Kills during the first creation of the stores, in a new folder each time.
int firstCreation(const std::string& binary, const fs::path& dir, const std::string& script,
                  std::mt19937& rng, int rounds, int& checkedKeys) {
  int failures = 0;
  std::uniform_int_distribution<int> delayUs(0, 40000);
  for (int i = 0; i < rounds && failures == 0; ++i) {
    const fs::path data = dir / ("new-" + std::to_string(i));
    const std::string journal = (dir / ("new-" + std::to_string(i) + ".journal")).string();
    const pid_t child = startGame(binary, data.string(), script, journal, 20000, i + 1);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!fs::exists(data)) continue;  // killed before it made its folder
    failures += checkStore(data, journal, "first creation " + std::to_string(i), checkedKeys);
  }
  return failures;
}

// Kills right after a volcano purchase has begun its writes: the energy paid and the volcano
// bought are stored together or not at all.
int purchases(const std::string& binary, const fs::path& dir, int rounds, int& checkedKeys) {
  const std::string script = (dir / "purchase.txt").string();
  std::ofstream(script) << "3 send Button_Vocano showVolcano\n";
  int failures = 0, bought = 0;
  for (int i = 0; i < rounds; ++i) {
    const fs::path data = dir / ("purchase-" + std::to_string(i));
    const std::string journal = (dir / ("purchase-" + std::to_string(i) + ".journal")).string();
    const pid_t child = startGame(binary, data.string(), script, journal, 100000, i + 1);
    const auto started = std::chrono::steady_clock::now();
    while (!journalBegan(journal, "VcountP", 1) &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    failures += checkStore(data, journal, "purchase " + std::to_string(i), checkedKeys);
    host::SettingsStore store((data / "settings.db").string(), &testLog());
    const bool stored = store.getInt("VcountP") == 1;
    bought += stored;
    // A new player has 600 energy: paid, 100 are left.
    const bool paid = store.hasKey("energySave") && store.getFloat("energySave") < 600;
    if (stored != paid) {
      std::fprintf(stderr, "purchase %d: %s\n", i,
                   paid ? "the energy was paid and no volcano is stored"
                        : "a volcano is stored and its energy was not paid");
      ++failures;
    }
  }
  std::printf("purchases: %d kills as a purchase began its writes, %d stored as bought, %d as not\n", rounds,
              bought, rounds - bought);
  return failures;
}

// Two games started at once on one new folder: one plays, and the other says in one line that the
// folder is in use and exits with its own status, having touched no file; no write that returned
// is lost and nothing is moved aside.
int twoStarts(const std::string& binary, const fs::path& dir, int rounds, int& checkedKeys, int& refused) {
  const std::string script = (dir / "two.txt").string();
  std::ofstream(script) << "1 send gold add1000Gold\n2 send energy addEnergy\n8 quit\n";
  int failures = 0;
  for (int i = 0; i < rounds && failures == 0; ++i) {
    const fs::path data = dir / ("two-" + std::to_string(i));
    std::string journals[2], errs[2];
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
      journals[c] = (dir / ("two-" + std::to_string(i) + "-" + std::to_string(c) + ".journal")).string();
      errs[c] = (dir / ("two-" + std::to_string(i) + "-" + std::to_string(c) + ".err")).string();
      children[c] = startGame(binary, data.string(), script, journals[c], 100, c + 1, errs[c]);
    }
    int statuses[2];
    for (int c = 0; c < 2; ++c) {
      int status = 0;
      waitpid(children[c], &status, 0);
      statuses[c] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string what = "two starts " + std::to_string(i);
    for (int c = 0; c < 2; ++c) {
      if (statuses[c] == 0) {
        failures += checkStore(data, journals[c], what, checkedKeys);
        continue;
      }
      ++refused;
      std::ifstream in(errs[c]);
      std::string line, reason;
      int lines = 0;
      while (std::getline(in, line)) reason = line, ++lines;
      const bool toldWhy =
          statuses[c] == 4 && lines == 1 && reason.find("is in use by another game") != std::string::npos;
      const bool touchedNothing = !fs::exists(journals[c]) || fs::file_size(journals[c]) == 0;
      if (!toldWhy || !touchedNothing) {
        std::fprintf(stderr, "%s: game %d exited %d (%s)%s\n", what.c_str(), c, statuses[c], reason.c_str(),
                     touchedNothing ? "" : " after writing to the store");
        ++failures;
      }
    }
    if (statuses[0] != 0 && statuses[1] != 0) {
      std::fprintf(stderr, "%s: neither game played\n", what.c_str());
      ++failures;
    }
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--two-starts") {
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 100;
    const fs::path dir = fs::temp_directory_path() / ("tremor-two-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int checkedKeys = 0, refused = 0;
    const int failures = twoStarts(argv[2], dir, rounds, checkedKeys, refused);
    std::printf("two starts: %d rounds, %d games refused the folder, %d keys checked, %d failures\n", rounds,
                refused, checkedKeys, failures);
    fs::remove_all(dir);
    return failures == 0 && checkedKeys > 0 ? 0 : 1;
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s TREMOR_BINARY [KILLS] [SEED]\n       %s --two-starts TREMOR_BINARY [ROUNDS]\n",
                 argv[0], argv[0]);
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
    const pid_t child = startGame(binary, (dir / "data").string(), script, journal, 20000, i + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      std::fprintf(stderr, "could not start %s\n", binary.c_str());
      return 2;
    }
    failures += checkStore(dir / "data", journal, "kill " + std::to_string(i), checkedKeys);
  }
  if (failures == 0) failures += firstCreation(binary, dir, script, rng, 30, checkedKeys);
  if (failures == 0) failures += purchases(binary, dir, 20, checkedKeys);
  std::printf("crash durability: %d keys checked after %d kills, %d failures (seed %u)\n", checkedKeys, kills,
              failures, seed);
  fs::remove_all(dir);
  return failures == 0 && checkedKeys > 0 ? 0 : 1;
}
