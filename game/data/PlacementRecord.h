// PlacementRecord: where a level was left: a position with the checkpoint and variant it belongs to.
#pragma once

#include <string>

#include "engine/math/Vector3.h"

namespace game {

/// Written by checkpoints, kept per level in the save document, read when the level loads.
struct PlacementRecord {
    engine::Vector3 position;
    std::string checkpointName;
    std::string variantName;
};

}  // namespace game
