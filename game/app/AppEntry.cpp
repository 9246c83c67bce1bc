/*
 * Ties the application's life cycle to the game services. Start sets a 480 by 800 design size at
 * 60 frames per second and runs the loading scene. Going to the background pauses the director and
 * arms the refill notice; coming back undoes both, after crediting the lives gained meanwhile.
 */
#include "game/app/AppEntry.h"

#include "engine/platform/Director.h"
#include "engine/storage/SettingsStore.h"
#include "game/app/LoadRes.h"
#include "game/core/Audio.h"
#include "game/core/GTimer.h"
#include "game/core/MsgManager.h"
#include "game/core/MsgNames.h"
#include "game/core/ParticleHelper.h"
#include "game/core/ResString.h"
#include "game/core/TaskData.h"
#include "game/core/UserData.h"
#include "game/core/UserKeys.h"
#include "game/platform/AndroidHelper.h"
#include "game/platform/NoticeHelper.h"
#include "game/platform/UMengHelper.h"

namespace qv {

bool AppEntry::applicationDidFinishLaunching() {
  eng::Director* director = eng::Director::getInstance();
  director->setAnimationInterval(1.0f / 60.0f);
  director->setDesignResolutionSize(480, 800);
  eng::SettingsStore& store = eng::SettingsStore::getInstance();
  // A missing flag reads as false, so the event is sent on the first start and skipped once the
  // flag is stored.
  if (!store.getBoolForKey(keys::kFirstApp, false)) {
    store.setBoolForKey(keys::kFirstApp, true);
    UMengHelper::getInstance()->costomEvent(um::kFirstApp);
  }
  director->runWithScene(LoadRes::createScene());
  return true;
}

void AppEntry::applicationDidEnterBackground() {
  eng::Director::getInstance()->pause();
  MsgManager::getInstance()->sendMsg(kEvtAppEnterBackground);
  int lives = UserData::getInstance()->getHp();
  if (lives <= 4) {
    NoticeHelper::getInstance()->setHelperState(true);
    // Each missing life counts 300 s: with 3 lives left the notice gets (5 - 3) * 300 = 600.
    NoticeHelper::getInstance()->setHelperSecondToFull((5 - lives) * 300);
  }
}

void AppEntry::applicationWillEnterForeground() {
  GTimer::getInstance()->reloadHp();
  MsgManager::getInstance()->sendMsg(kEvtRefreshLayer);
  eng::Director::getInstance()->resume();
  NoticeHelper::getInstance()->setHelperState(false);
}

void AppEntry::applicationWillTerminate() { purgeSingletons(); }

// GTimer::purge still uses the director's scheduler, so the director must outlive this call.
void AppEntry::purgeSingletons() {
  MsgManager::purge();
  UserData::purge();
  TaskData::purge();
  ResString::purge();
  GTimer::purge();
  Audio::purge();
  NoticeHelper::purge();
  AndroidHelper::purge();
  UMengHelper::purge();
  ParticleHelper::purge();
}

}  // namespace qv
