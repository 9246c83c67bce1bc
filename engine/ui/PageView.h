#pragma once
#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng::ui {

// Pages side by side (horizontal by default, or stacked top to bottom when vertical), each the
// size of the view. A drag moves the pages with the finger; on release the view settles on the
// next or previous page when the drag went further than a sixth of a page, otherwise back on
// the page it started from. TURNING is reported whenever the current page changes.
class PageView : public ScrollView {
 public:
  enum class EventType { TURNING };
  using PageCallback = std::function<void(Ref*, EventType)>;

  static PageView* create();
  bool init() override;

  void addPage(Widget* page);
  void insertPage(Widget* page, int index);
  void removePage(Widget* page);
  void removePageAtIndex(int index);
  void removeAllPages();
  const std::vector<Widget*>& getPages() const { return _pages; }
  Widget* getPage(int index) const;
  size_t getPageCount() const { return _pages.size(); }

  int getCurrentPageIndex() const { return _current; }
  // Shows the page at once.
  void setCurrentPageIndex(int index);
  // Scrolls to the page over `seconds` (0.3 s when negative).
  void scrollToPage(int index, float seconds = -1);
  void setTurnDuration(float seconds) { _turnDuration = seconds; }

  void addEventListener(PageCallback callback) { _pageCallback = std::move(callback); }
  std::string getDescription() const override { return "PageView"; }

  PageView() = default;

 protected:
  void onSizeChanged() override;
  void onDragBegan() override;
  void onDragEnded() override;
  void onAutoScrollEnded() override;
  void relayoutPages();
  Vec2 pageOrigin(int index) const;
  void setCurrent(int index);

  std::vector<Widget*> _pages;  // children of the inner container
  int _current = 0;
  int _dragStartPage = 0;
  int _pending = -1;
  float _turnDuration = 0.3f;
  PageCallback _pageCallback;
};

}  // namespace eng::ui
