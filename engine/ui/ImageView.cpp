/*
 * Makes image views, loading the picture at once when a name is given.
 */
#include "engine/ui/ImageView.h"

namespace eng::ui {

ImageView* ImageView::create() { return createAutoreleased<ImageView>(); }

ImageView* ImageView::create(const std::string& name, TextureResType type) {
  ImageView* v = create();
  if (v) v->loadTexture(name, type);
  return v;
}

}  // namespace eng::ui
