#pragma once

namespace eng {

// Installs picture decoding and encoding (SDL_image) and text rendering (SDL_ttf) for the
// engine's ImageCodec and TextRasterizer. Runs by itself when the program starts (this library
// is always linked in whole); calling it again does no harm.
void installSdlCodecs();

}  // namespace eng
