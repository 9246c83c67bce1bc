#include <cstdio>

#include "game/core/GameInfo.h"

int main() {
  std::printf("%s %s\n", qv::gameName(), qv::gameVersion());
  return 0;
}
