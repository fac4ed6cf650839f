// Fuzzes the store's value decoding: arbitrary bytes as a store file, and arbitrary keys and values
// written and read back through every kind. Nothing may crash, and a value written must read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/log.h"
#include "host/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A folder of its own, emptied for every input: the store sets a file it cannot read aside beside
  // it, and those copies would otherwise pile up over a run.
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tremor-fuzz-store-" + std::to_string(getpid()));
  static const std::string file = (dir / "store.db").string();
  static const int removedAtExit = std::atexit([] { std::filesystem::remove_all(dir); });
  (void)removedAtExit;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const size_t split = size > 0 ? data[0] % (size + 1) : 0;
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(split));
  }
  host::SettingsStore store(file);
  const std::string rest(reinterpret_cast<const char*>(data) + split, size - split);
  const std::string key = rest.substr(0, rest.size() / 2), value = rest.substr(rest.size() / 2);
  store.getInt(key, 1);
  store.getFloat(key, 1);
  store.getString(key, "x");
  store.kindOf(key);
  if (store.usable()) {
    if (store.setString(key, value) && store.getString(key) != value) __builtin_trap();
    int number = 0;
    std::memcpy(&number, value.data(), std::min(value.size(), sizeof number));
    if (store.setInt(key, number) && store.getInt(key) != number) __builtin_trap();
  }
  return 0;
}
