#pragma once
// The game's singletons a scene test may have made, dropped after each case so the next one
// starts from nothing (the caller closes the store and resets the director itself).
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/ResString.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/platform/AdHelper.h"
#include "game/platform/UMengHelper.h"
#include "game/ui/GuideData.h"

namespace qvtest {

inline void purgeSceneSingletons() {
  qv::GuideData::purge();
  qv::MsgManager::purge();
  qv::UserData::purge();
  qv::TaskData::purge();
  qv::ResString::purge();
  qv::GTimer::purge();
  qv::AdHelper::purge();
  qv::UMengHelper::purge();
  qv::Audio::purge();
}

}  // namespace qvtest
