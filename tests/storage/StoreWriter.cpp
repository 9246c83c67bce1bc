// Test helper. Usage:
//   store_writer PATH run N   writes entries 0..N-1 (see expectedEntry in the test) and prints each
//                             index on stdout as soon as its setter has returned
//   store_writer PATH set KEY VALUE
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/storage/SettingsStore.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  auto& store = eng::SettingsStore::getInstance();
  if (!store.open(argv[1])) return 3;
  const std::string mode = argv[2];
  if (mode == "set" && argc == 5) {
    store.setIntegerForKey(argv[3], std::atoi(argv[4]));
    return 0;
  }
  if (mode == "run" && argc == 4) {
    const int n = std::atoi(argv[3]);
    for (int i = 0; i < n; ++i) {
      const std::string key = "k" + std::to_string(i);
      if (i % 3 == 2) {
        store.setBoolForKey(key, i % 2 == 0);
      } else {
        store.setIntegerForKey(key, i * 7919 - 1000000);
      }
      const std::string line = std::to_string(i) + "\n";
      if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 4;
    }
    return 0;
  }
  return 2;
}
