// Folders a test process makes under the system's temporary folder, removed when the process ends,
// so that test runs do not pile up data folders there.
#pragma once

#include <filesystem>
#include <set>
#include <system_error>

namespace testing_support {

class MadeFolders {
 public:
  ~MadeFolders() {
    for (const std::filesystem::path& dir : dirs_) {
      std::error_code ignored;  // a folder a test already removed, or one still in use elsewhere
      std::filesystem::remove_all(dir, ignored);
    }
  }
  void add(const std::filesystem::path& dir) { dirs_.insert(dir); }

 private:
  std::set<std::filesystem::path> dirs_;
};

// Marks a folder for removal when this process ends; returns it.
inline const std::filesystem::path& removedAtExit(const std::filesystem::path& dir) {
  static MadeFolders made;
  made.add(dir);
  return dir;
}

}  // namespace testing_support
