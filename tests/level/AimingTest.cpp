#include "tests/level/LevelFixture.h"
