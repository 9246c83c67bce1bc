/*
 * Keeps an ordered list of pages inside the scroll view's inner container and moves that container
 * so that one page fills the view. relayoutPages sizes the container and places the pages, and
 * pageOrigin gives the container position for each index; the two must agree on the layout. A
 * released drag picks a target page and scrolls to it, and the index changes only when that scroll
 * ends.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

PageView* PageView::create() { return createAutoreleased<PageView>(); }

bool PageView::init() {
  if (!ScrollView::init()) return false;
  _direction = Direction::HORIZONTAL;
  return true;
}

Widget* PageView::getPage(int index) const {
  if (index < 0 || index >= static_cast<int>(_pages.size())) return nullptr;
  return _pages[static_cast<size_t>(index)];
}

void PageView::addPage(Widget* page) { insertPage(page, static_cast<int>(_pages.size())); }

void PageView::insertPage(Widget* page, int index) {
  // A page that already has a parent is ignored, so a page cannot be inserted twice.
  if (!page || page->getParent()) return;
  index = std::clamp(index, 0, static_cast<int>(_pages.size()));
  _pages.insert(_pages.begin() + index, page);
  _inner->addChild(page);
  relayoutPages();
}

void PageView::removePage(Widget* page) {
  auto it = std::find(_pages.begin(), _pages.end(), page);
  if (it == _pages.end()) return;
  // The list holds plain pointers, so the entry goes before the container lets go of the page.
  _pages.erase(it);
  _inner->removeChild(page);
  if (_current >= static_cast<int>(_pages.size())) _current = std::max(0, static_cast<int>(_pages.size()) - 1);
  relayoutPages();
}

void PageView::removePageAtIndex(int index) { removePage(getPage(index)); }

void PageView::removeAllPages() {
  for (Widget* p : std::vector<Widget*>(_pages)) _inner->removeChild(p);
  _pages.clear();
  _current = 0;
  relayoutPages();
}

Vec2 PageView::pageOrigin(int index) const {
  // The inner position that shows page `index`.
  if (_direction == Direction::VERTICAL) {
    float innerH = _inner->getContentSize().height;
    // Pages stack downwards while y grows upwards. With three pages of height 800, page 0 needs y
    // = -1600 and page 2 needs 0.
    return Vec2(0, -(innerH - _contentSize.height * static_cast<float>(index + 1)));
  }
  return Vec2(-_contentSize.width * static_cast<float>(index), 0);
}

void PageView::relayoutPages() {
  Size view = _contentSize;
  // Counts at least one page, so an empty view still has a container of its own size.
  auto n = static_cast<float>(std::max<size_t>(1, _pages.size()));
  bool vertical = _direction == Direction::VERTICAL;
  _requestedInner = vertical ? Size(view.width, view.height * n) : Size(view.width * n, view.height);
  _inner->setContentSize(_requestedInner);
  for (size_t i = 0; i < _pages.size(); ++i) {
    Widget* p = _pages[i];
    if (!p->isIgnoreContentAdaptWithSize()) p->setContentSize(view);
    Vec2 anchor = p->getAnchorPointInPoints();
    auto fi = static_cast<float>(i);
    Vec2 origin = vertical ? Vec2(0, view.height * (n - 1 - fi)) : Vec2(view.width * fi, 0);
    // The origin is the page's lower left corner; adding the scaled anchor offset puts that corner
    // there whatever the anchor point.
    p->setPosition(origin + Vec2(anchor.x * p->getScaleX(), anchor.y * p->getScaleY()));
  }
  moveInnerTo(clampPosition(pageOrigin(_current)));
}

void PageView::onSizeChanged() {
  Layout::onSizeChanged();
  if (_inner) relayoutPages();
}

void PageView::setCurrent(int index) {
  if (index == _current) return;
  // Stored before the callback, so a listener asking for the current page gets the new one.
  _current = index;
  if (_pageCallback) _pageCallback(this, EventType::TURNING);
}

void PageView::setCurrentPageIndex(int index) {
  if (_pages.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(_pages.size()) - 1);
  stopAutoScroll();
  // This move bypasses the automatic scroll, so the target of an interrupted one is dropped.
  _pending = -1;
  moveInnerTo(clampPosition(pageOrigin(index)));
  setCurrent(index);
}

void PageView::scrollToPage(int index, float seconds) {
  if (_pages.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(_pages.size()) - 1);
  // Set before the scroll starts, because a duration of 0 ends it, and reads this, within the
  // call.
  _pending = index;
  startAutoScroll(pageOrigin(index), seconds < 0 ? _turnDuration : seconds, true);
}

void PageView::onDragBegan() { _dragStartPage = _current; }

void PageView::onDragEnded() {
  if (_pages.empty()) return;
  Vec2 start = pageOrigin(_dragStartPage);
  Vec2 now = _inner->getPosition();
  bool vertical = _direction == Direction::VERTICAL;
  float moved = vertical ? now.y - start.y : start.x - now.x;  // > 0 towards the next page
  float page = vertical ? _contentSize.height : _contentSize.width;
  int target = _dragStartPage;
  if (page > 0) {
    int whole = static_cast<int>(std::floor(std::fabs(moved) / page));
    float rest = std::fabs(moved) - static_cast<float>(whole) * page;
    // With 480 wide pages the limit is 80: a drag of 100 turns one page, 500 also one (rest 20),
    // and 600 two (rest 120). A target past either end is clamped by scrollToPage.
    int steps = whole + (rest > page / 6 ? 1 : 0);
    target += moved > 0 ? steps : -steps;
  }
  scrollToPage(target);
}

void PageView::onAutoScrollEnded() {
  if (_pending < 0) return;
  int index = _pending;
  _pending = -1;
  setCurrent(index);
}

}  // namespace eng::ui
