// Fuzzes the runner's input-file parser: any text parses or fails with a UsageError naming a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    app::parseScript(text, "fuzz.txt");
  } catch (const app::UsageError& e) {
    if (e.message.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
  }
  return 0;
}
