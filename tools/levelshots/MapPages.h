#pragma once
// The world map's pictures for `levelshots --map-pages`: the runner scripts that put the player
// on each island page and that catch a page move half-way, and the layout of the pages' sheet.
#include <string>

#include <nlohmann/json.hpp>

#include "tools/levelshots/Sheet.h"

namespace levelshots::mappages {

inline constexpr int kPages = 10;
inline constexpr int kLevelsPerPage = 10;
// Half the 480 x 800 screen: the stars under the buttons stay readable.
inline constexpr int kPageThumbWidth = 240;
inline constexpr int kPageThumbHeight = 400;
// Game seconds from a plain return to the picture: the map has zoomed in (0.8 s), the opening
// clouds have parted (2.3 s), the scene's light and rays have faded out (3.0 s), and on page 1
// the parachute has landed (2.5 s); no popup opens on a plain return.
inline constexpr double kSettled = 3.5;
// The page move the swipe picture catches: from the player's page forward to the next one,
// photographed this long into the move (a page move takes 1 s).
inline constexpr int kSwipePage = 4;
inline constexpr double kIntoMove = 0.45;
// The picture's number among the runs, after the ten pages.
inline constexpr int kSwipeRun = kPages + 1;

// The first level of a page (1-based).
int firstLevel(int page);
// The stars a passed level is shown with: 1 to 3, mixed so that every count appears on a page.
int starsOf(int level);
// The store of a player on the first level of `page`, every earlier level passed, who has been
// on the map today already (so that no daily login popup opens). On page 1 the first visit's
// map guide is marked as seen, so that no guide opens after the parachute.
nlohmann::json storeOnPage(int page);
// Starts on the map (plain return) with the player on `page`, waits until it has settled and
// writes the screenshot `shot`.
nlohmann::json pageScript(int page, const std::string& shot);
// Starts on page kSwipePage, drags down the screen (finger moving down: forward a page) and
// writes the screenshot kIntoMove seconds into the move.
nlohmann::json swipeScript(const std::string& shot);
// Five pages a row, each under its "Page N: levels A-B" label.
SheetLayout pagesLayout();
std::string pageLabel(int page);

}  // namespace levelshots::mappages
