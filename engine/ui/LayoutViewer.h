#pragma once
#include <string>
#include <vector>

namespace eng::ui {

// Shows one layout file or one skeletal animation on its own, to check art and animations by
// eye or in a screenshot:
//
//   --show-layout NAME [--animation A] [--once]
//   --show-armature FILE NAME [--animation A]
//   options: --atlas PLIST (repeatable: sprite sheets to load first)
//            --size WxH (window size, 480x800 by default)
//            --offscreen --screenshot FILE.png [--frames N] (draw N frames, 30 by default, then
//            write the last one and exit)
//
// A layout's animation loops unless --once is given; an armature's animation plays with its
// file's loop setting. `args` are the command-line words after the program name. Asset search
// paths are the caller's to set. Returns the exit status: 0 when shown, 1 when the layout,
// armature or display cannot be had (one log line says why), 2 for unusable arguments.
int runLayoutViewer(const std::vector<std::string>& args);

// True when the words ask for the viewer (they hold --show-layout or --show-armature).
bool isLayoutViewerCommand(const std::vector<std::string>& args);

// The options above, for --help texts.
const char* layoutViewerUsage();

}  // namespace eng::ui
