// The codes the middleware's calls answer with: results, playback states and stop modes.
#pragma once

#include "engine/base/EnumTable.h"

namespace soundkit {

/// What every instance and description call returns; callers may ignore it.
ENUM_TABLE(Result, (Ok, 0), (InvalidHandle, 1), (EventNotFound, 2), (InvalidParameter, 3))

/// Where an instance is: a created or ended one is `Stopped`.
ENUM_TABLE(PlaybackState, (Starting, 0), (Playing, 1), (Stopping, 2), (Stopped, 3))

/// `AllowFadeOut` stops over the event's `fadeOut`, `Immediate` at once.
ENUM_TABLE(StopMode, (AllowFadeOut, 0), (Immediate, 1))

}  // namespace soundkit
