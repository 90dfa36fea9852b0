// WalkController: the small animator controller the frame and animator benchmarks play.
#pragma once

#include "engine/animation/AnimatorController.h"
#include "engine/object/Ref.h"

namespace benchkit {

/// "Idle" and "Run", one-second loops switched by the bool "running"; each clip moves and stretches the
/// child "Body" (two curves) and calls "Step" once a cycle (one event).
engine::Ref<engine::AnimatorController> WalkController();

}  // namespace benchkit
