#pragma once
// The widget layout rule, for engine code that walks widget trees top-down (the HUD painter):
// a widget's rectangle inside its parent's, by anchors, pivot and offsets (platform/ui.h).
#include "platform/ui.h"

namespace ms::engine {

Rect AnchorLayout(const Widget& w, const Rect& parent);

}  // namespace ms::engine
