// Engine-core frame costs, headless (no renderer): actions, timers and custom events.
#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace eng;

namespace {

Scene* startScene() {
  Director* d = Director::getInstance();
  d->reset();
  d->setAnimationInterval(1.0f / 60.0f);
  d->runWithScene(Scene::create());
  d->mainLoop();
  return d->getRunningScene();
}

// One frame of a scene whose nodes each run an endless five-step sequence.
void BM_ActionsFrame(benchmark::State& state) {
  Scene* scene = startScene();
  const int count = static_cast<int>(state.range(0));
  long calls = 0;
  for (int i = 0; i < count; ++i) {
    Node* n = Node::create();
    n->setPosition(static_cast<float>(i % 40) * 12, static_cast<float>(i / 40) * 12);
    scene->addChild(n);
    // Staggered so that the nodes sit in different steps on any one frame.
    float d = 0.2f + static_cast<float>(i % 7) * 0.05f;
    n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(d, {5, 0}), ScaleTo::create(d, 1.5f),
                                                        FadeTo::create(d, 100), DelayTime::create(d),
                                                        CallFunc::create([&calls] { ++calls; }))));
  }
  Director* director = Director::getInstance();
  director->mainLoop();
  for (auto _ : state) director->mainLoop();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls) / static_cast<double>(state.iterations() + 1));
  director->reset();
}
BENCHMARK(BM_ActionsFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Replacing a scene whose nodes all run actions: building it, one frame, and tearing it down.
void BM_ReplaceSceneWithActions(benchmark::State& state) {
  startScene();
  const int count = static_cast<int>(state.range(0));
  Director* director = Director::getInstance();
  for (auto _ : state) {
    Scene* scene = Scene::create();
    for (int i = 0; i < count; ++i) {
      Node* n = Node::create();
      scene->addChild(n);
      n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, {5, 0}), DelayTime::create(0.5f))));
      n->runAction(FadeTo::create(1, 10));
    }
    director->replaceScene(scene);
    director->mainLoop();
  }
  state.SetItemsProcessed(state.iterations() * count);
  director->reset();
}
BENCHMARK(BM_ReplaceSceneWithActions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same with a timer and a listener on every node as well.
void BM_ReplaceSceneWithEverything(benchmark::State& state) {
  startScene();
  const int count = static_cast<int>(state.range(0));
  Director* director = Director::getInstance();
  EventDispatcher* dispatcher = director->getEventDispatcher();
  for (auto _ : state) {
    Scene* scene = Scene::create();
    for (int i = 0; i < count; ++i) {
      Node* n = Node::create();
      scene->addChild(n);
      n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, {5, 0}), DelayTime::create(0.5f))));
      n->schedule([n](float) { n->setRotation(1); }, 0.1f, "turn");
      dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("e", [](EventCustom*) {}), n);
    }
    director->replaceScene(scene);
    director->mainLoop();
  }
  state.SetItemsProcessed(state.iterations() * count);
  director->reset();
}
BENCHMARK(BM_ReplaceSceneWithEverything)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// One frame of a scene whose nodes each have an every-frame timer and a per-frame update.
void BM_TimersFrame(benchmark::State& state) {
  Scene* scene = startScene();
  const int count = static_cast<int>(state.range(0));
  long ticks = 0;
  for (int i = 0; i < count; ++i) {
    Node* n = Node::create();
    scene->addChild(n);
    n->schedule([&ticks](float) { ++ticks; }, "tick");
    n->schedule([n](float) { n->setRotation(n->getRotation() + 1); }, 0.1f, "turn");
  }
  Director* director = Director::getInstance();
  director->mainLoop();
  for (auto _ : state) director->mainLoop();
  benchmark::DoNotOptimize(ticks);
  state.SetItemsProcessed(state.iterations() * count);
  director->reset();
}
BENCHMARK(BM_TimersFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 1,000 custom events posted to 50 scene-graph listeners on 50 nodes of a running scene.
void BM_CustomEvents(benchmark::State& state) {
  Scene* scene = startScene();
  const int listeners = static_cast<int>(state.range(0));
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  long heard = 0;
  for (int i = 0; i < listeners; ++i) {
    Node* n = Node::create();
    scene->addChild(n, i % 5);
    auto* l = EventListenerCustom::create("bench_event", [&heard](EventCustom* e) { heard += e->getIntegerData(); });
    dispatcher->addEventListenerWithSceneGraphPriority(l, n);
  }
  // Other names in the dispatcher, as in the game: they must not slow this one down.
  for (int i = 0; i < 20; ++i) dispatcher->addCustomEventListener("other_" + std::to_string(i), [](EventCustom*) {});
  Director::getInstance()->mainLoop();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      EventCustom e("bench_event");
      e.setIntegerData(1);
      dispatcher->dispatchEvent(&e);
    }
  }
  benchmark::DoNotOptimize(heard);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["deliveries"] = benchmark::Counter(static_cast<double>(heard) / static_cast<double>(state.iterations()));
  Director::getInstance()->reset();
}
BENCHMARK(BM_CustomEvents)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same with a tree that changes between posts, so the front-to-back order is rebuilt.
void BM_CustomEventsChangingTree(benchmark::State& state) {
  Scene* scene = startScene();
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  std::vector<Node*> nodes;
  for (int i = 0; i < 50; ++i) {
    Node* n = Node::create();
    scene->addChild(n);
    nodes.push_back(n);
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("bench_event", [](EventCustom*) {}), n);
  }
  for (int i = 0; i < 200; ++i) scene->addChild(Node::create());  // plain scenery
  Director::getInstance()->mainLoop();
  int z = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      nodes[static_cast<size_t>(i % 50)]->setLocalZOrder(++z % 11);
      dispatcher->dispatchCustomEvent("bench_event");
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  Director::getInstance()->reset();
}
BENCHMARK(BM_CustomEventsChangingTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
