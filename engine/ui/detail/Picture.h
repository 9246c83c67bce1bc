#pragma once
#include <string>

#include "engine/base/Math.h"
#include "engine/ui/Widget.h"

namespace eng::ui::detail {

// The pictures widgets are made of, behind one small interface so that the widgets do not care
// whether a picture is a plain sprite or a nine-slice one.

// A picture from a file or a sprite frame; null for an empty name. A missing file or frame
// still gives a node (the sprite's placeholder), so a broken layout stays visible.
Node* createPicture(const std::string& name, TextureResType type, bool scale9, const Rect& capInsets);
// The size of the picture as loaded.
Size pictureSize(Node* picture);
// Shows the picture at `size`: a nine-slice picture is stretched, a plain one scaled.
void fitPicture(Node* picture, const Size& size, bool scale9);
// Back to the picture's own size (scale 1).
void unfitPicture(Node* picture, bool scale9);

}  // namespace eng::ui::detail

namespace eng::ui::detail {

// TrueType text. Alignment: 0 left/top, 1 centre, 2 right/bottom.
Node* createTextLabel(const std::string& text, const std::string& font, float size);
void setTextLabelString(Node* label, const std::string& text);
void setTextLabelFont(Node* label, const std::string& font, float size);
void setTextLabelAlignment(Node* label, int horizontal, int vertical);
// Size::ZERO for no fixed area.
void setTextLabelArea(Node* label, const Size& area);

// Numbers from a character map: glyphs of itemWidth × itemHeight pixels, in character order
// from startChar.
Node* createAtlasLabel(const std::string& text, const std::string& charMap, int itemWidth, int itemHeight,
                       int startChar);
void setAtlasLabelString(Node* label, const std::string& text);

}  // namespace eng::ui::detail
