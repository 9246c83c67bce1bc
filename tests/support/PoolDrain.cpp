// Linked into every test program: after each test, the objects it autoreleased are released,
// as the game's frame loop does after every frame. Without this, a test that never runs a frame
// ends with its autoreleased objects still waiting, and the leak checker rightly reports them.
#include <gtest/gtest.h>

#include "engine/base/Ref.h"

namespace {

void drain() {
  // Releasing may autorelease more (a node dropping its children); drain until none wait.
  for (int round = 0; round < 100 && eng::AutoreleasePool::getInstance().size() > 0; ++round) {
    eng::AutoreleasePool::getInstance().clear();
  }
}

class DrainAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { drain(); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { drain(); }
};

const bool g_installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DrainAfterEachTest);
  return true;
}();

}  // namespace
