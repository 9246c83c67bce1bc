#pragma once
#include <string>

namespace qv {

// Analytics event names (costomEvent) and prop names (use).
namespace um {
inline constexpr const char* kFirstApp = "first_app";
inline constexpr const char* kFirstLoading = "first_loading";
inline constexpr const char* kFirstLvMap = "first_lvmap";
inline constexpr const char* kLeaveAtLvMap = "leave_at_lvmap";
inline constexpr const char* kLevelMapClickLv1 = "levelmap_click_lv_1";
inline constexpr const char* kOpenUpgradePage = "open_upgrade_page";
inline constexpr const char* kOpenShopPage = "open_shop_page";
inline constexpr const char* kCoinNotEnough = "coin_not_enough";
inline constexpr const char* kSoulNotEnough = "soul_not_enough";
inline constexpr const char* kHpNotEnough = "hp_not_enough";

inline constexpr const char* kUsePropHammer = "prop_hammer";
inline constexpr const char* kUsePropHand = "prop_hand";
inline constexpr const char* kUsePropLine = "prop_line";
inline constexpr const char* kUsePropAdd = "prop_add";
}  // namespace um

// Analytics on the host side (Java class "UMHelper").
class UMengHelper {
 public:
  static UMengHelper* getInstance();
  static void purge();

  void starLv(int level);   // a level started or restarted
  void finishLv(int level);  // won
  void failLv(int level);    // lost
  void costomEvent(const std::string& name);
  void use(const std::string& prop);

 private:
  UMengHelper() = default;
  static UMengHelper* s_instance;
};

}  // namespace qv
