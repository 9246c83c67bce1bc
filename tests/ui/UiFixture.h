#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

// A running 480 × 800 scene driven one 1/60 s frame at a time, touches sent through the
// dispatcher, log lines captured, and sprite frames of known sizes for widget pictures.
class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    eng::Director* d = eng::Director::getInstance();
    d->setAnimationInterval(1.0f / 60.0f);
    d->setFrameSize(480, 800);
    d->runWithScene(eng::Scene::create());
    d->mainLoop();
    scene = d->getRunningScene();
  }
  void TearDown() override {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setFrameSize(480, 800);
    for (const auto& f : frames_) eng::SpriteFrameCache::getInstance().removeSpriteFrameByName(f);
    eng::setLogSink({});
  }

  // A sprite frame of the given size under `name` (a checker texture stands in for the art).
  void addFrame(const std::string& name, int width, int height) {
    eng::Texture2D* tex = eng::Texture2D::createPlaceholder(width, height);
    auto* frame = eng::SpriteFrame::createWithTexture(
        tex, eng::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    eng::SpriteFrameCache::getInstance().addSpriteFrame(frame, name);
    frames_.push_back(name);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop();
  }
  static void touch(eng::EventTouch::EventCode code, eng::Vec2 p) {
    eng::Director::getInstance()->getEventDispatcher()->dispatchTouch(code, p);
  }
  static void down(eng::Vec2 p) { touch(eng::EventTouch::EventCode::BEGAN, p); }
  static void move(eng::Vec2 p) { touch(eng::EventTouch::EventCode::MOVED, p); }
  static void up(eng::Vec2 p) { touch(eng::EventTouch::EventCode::ENDED, p); }
  static void tap(eng::Vec2 p) {
    down(p);
    up(p);
  }

  eng::Scene* scene = nullptr;
  std::vector<std::string> logs;

 private:
  std::vector<std::string> frames_;
};
