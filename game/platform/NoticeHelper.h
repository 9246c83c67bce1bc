#pragma once

namespace qv {

// The host's "lives are full" notification (Java class "NoticeHelper").
class NoticeHelper {
 public:
  static NoticeHelper* getInstance();
  static void purge();

  void setHelperState(bool on);
  void setHelperSecondToFull(int seconds);

 private:
  NoticeHelper() = default;
  static NoticeHelper* s_instance;
};

}  // namespace qv
