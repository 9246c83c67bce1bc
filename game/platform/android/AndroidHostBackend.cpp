// The host bridge over JNI: each HostCall becomes a call of a static method of the app's Java
// classes. Built into the Android library, and on the desktop against the JDK's jni.h
// (QV_ANDROID_HOST_CHECK) so that it keeps compiling where no NDK exists.
#if defined(__ANDROID__) || defined(QV_ANDROID_HOST_CHECK)

#include <jni.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/sched/Scheduler.h"
#include "game/platform/HostBridge.h"

namespace qv {

namespace {

// The Java package of the host classes.
constexpr const char* kPackage = "org/quorvelle/host/";
constexpr std::array<const char*, 4> kHostClasses = {"AdHelper", "AndroidHelper", "UMHelper", "NoticeHelper"};

JavaVM* g_vm = nullptr;
// Global references made while the library loads (on a Java thread, so the app's class loader
// finds them; a native thread's FindClass would not). Null for a class the app does not have.
std::array<jclass, kHostClasses.size()> g_classes{};

void clearPendingException(JNIEnv* env) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
  }
}

void cacheClasses(JNIEnv* env) {
  for (size_t i = 0; i < kHostClasses.size(); ++i) {
    std::string name = std::string(kPackage) + kHostClasses[i];
    jclass local = env->FindClass(name.c_str());
    if (!local) {
      env->ExceptionClear();
      eng::log("host: Java class %s not found; its calls do nothing", name.c_str());
      continue;
    }
    g_classes[i] = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
  }
}

jclass findCached(const std::string& cls) {
  for (size_t i = 0; i < kHostClasses.size(); ++i)
    if (cls == kHostClasses[i]) return g_classes[i];
  return nullptr;
}

// The NDK's jni.h takes JNIEnv** here, a desktop JDK's takes void**.
template <class VM>
jint attachThread(VM* vm, JNIEnv** env) {
  if constexpr (std::is_invocable_v<decltype(&VM::AttachCurrentThread), VM*, JNIEnv**, void*>)
    return vm->AttachCurrentThread(env, nullptr);
  else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
}

JNIEnv* currentEnv() {
  if (!g_vm) return nullptr;
  JNIEnv* env = nullptr;
  jint rc = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (rc == JNI_EDETACHED && attachThread(g_vm, &env) != JNI_OK) return nullptr;
  return rc == JNI_OK || rc == JNI_EDETACHED ? env : nullptr;
}

class AndroidHostBackend : public HostBackend {
 public:
  const char* getName() const override { return "android"; }

  bool call(const HostCall& c) override {
    JNIEnv* env = currentEnv();
    jclass cls = findCached(c.cls);
    if (!env || !cls) return false;
    jmethodID method = env->GetStaticMethodID(cls, c.method.c_str(), c.sig.c_str());
    if (!method) {
      env->ExceptionClear();  // a missing method makes the call a no-op
      return false;
    }
    std::vector<jvalue> values(c.args.size());
    std::vector<jobject> locals;
    for (size_t i = 0; i < c.args.size(); ++i) {
      const HostArg& a = c.args[i];
      if (const bool* b = std::get_if<bool>(&a)) {
        values[i].z = *b ? JNI_TRUE : JNI_FALSE;
      } else if (const int* n = std::get_if<int>(&a)) {
        values[i].i = static_cast<jint>(*n);
      } else {
        jstring s = env->NewStringUTF(std::get<std::string>(a).c_str());
        values[i].l = s;
        locals.push_back(s);
      }
    }
    bool answer = false;
    if (c.returnsBool()) {
      answer = env->CallStaticBooleanMethodA(cls, method, values.data()) == JNI_TRUE;
    } else {
      env->CallStaticVoidMethodA(cls, method, values.data());
    }
    if (env->ExceptionCheck()) {
      clearPendingException(env);
      answer = false;
    }
    for (jobject o : locals) env->DeleteLocalRef(o);
    return answer;
  }
};

// The host calls back on its own (UI) thread; the game runs on the main thread, so the work is
// handed over and runs at the start of the next frame.
void onMainThread(std::function<void()> fn) {
  eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
}

}  // namespace

void useAndroidHostBackend() { HostBridge::setBackend(std::make_unique<AndroidHostBackend>()); }

}  // namespace qv

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  qv::g_vm = vm;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  qv::cacheClasses(env);
  return JNI_VERSION_1_6;
}

// AdHelper.getRewarded(String): the rewarded video was watched to the end.
JNIEXPORT void JNICALL Java_org_quorvelle_host_AdHelper_getRewarded(JNIEnv* env, jclass, jstring name) {
  std::string event;
  if (name) {
    const char* chars = env->GetStringUTFChars(name, nullptr);
    if (chars) {
      event = chars;
      env->ReleaseStringUTFChars(name, chars);
    }
  }
  qv::onMainThread([event] { qv::onHostRewarded(event); });
}

// GameHelper.exitApp(): the host wants the game to end.
JNIEXPORT void JNICALL Java_org_quorvelle_host_GameHelper_exitApp(JNIEnv*, jclass) {
  qv::onMainThread([] { qv::onHostExitApp(); });
}

// GameHelper.shared(int): an achievement was shared.
JNIEXPORT void JNICALL Java_org_quorvelle_host_GameHelper_shared(JNIEnv*, jclass, jint achievement) {
  const int index = static_cast<int>(achievement);
  qv::onMainThread([index] { qv::onHostShared(index); });
}

}  // extern "C"

#endif  // __ANDROID__ || QV_ANDROID_HOST_CHECK
