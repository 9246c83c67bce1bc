/*
 * Forwards text drawing to one process-wide function pointer, which install() must set first;
 * until then render() empties the image, sets the error and returns false.
 */
#include "engine/render/TextRasterizer.h"

namespace eng {
namespace {
TextRasterizer::RenderFn g_render = nullptr;
}

void TextRasterizer::install(RenderFn fn) { g_render = fn; }
bool TextRasterizer::isInstalled() { return g_render != nullptr; }

bool TextRasterizer::render(const std::string& utf8, const TextStyle& style, Image& out, std::string& error) {
  out = Image{};
  if (!g_render) {
    error = "no font renderer in this build";
    return false;
  }
  return g_render(utf8, style, out, error);
}

}  // namespace eng
