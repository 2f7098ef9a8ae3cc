#pragma once
// The soft contact shadows of a level's props: every solid object that stands in the yard
// (trees, bushes, fences, posts, the mailbox, trash cans, vacuums) gets one ContactShadow for
// itself and everything below it. Ground, paths, ramps and whole buildings get none: they are
// flat, or far larger than the blob a prop casts.
#include "platform/scene.h"

namespace ms {

class LevelDescriptor;

// Whether an object of this footprint (metres along X and Z) and height casts a contact
// shadow.
bool CastsContactShadow(float width, float depth, float height);

// Adds the shadows to the props under `level` (its descriptor's trash cans and vacuums
// included); returns how many were added.
int AddPropShadows(GameObject& level, const LevelDescriptor* descriptor);

}  // namespace ms
