#pragma once
// Grows a widget's height to make room for the visible children of one of its groups (a list
// of rows that comes and goes, such as a sector panel's reward rows), after every frame.
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class FitHeight : public Component {
 public:
  float baseHeight = 100;     // the widget's height with the group hidden or empty
  float rowHeight = 40;       // room per visible child of the group
  float padding = 0;          // added once when the group shows at least one child
  Ref<GameObject> group;

  // The height for the group as it is now.
  float Height() const;

  void OnCreate() override { Apply(); }
  void OnAfterUpdate() override { Apply(); }

 private:
  void Apply();
};

}  // namespace ms
