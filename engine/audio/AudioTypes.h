// The audio module's type registration.
#pragma once

namespace engine {

/// Registers the audio source and clip types with the type registry (content names them) and the loader
/// of clip-library files ("audioclips") with the asset database; calling it again is harmless.
void RegisterAudioTypes();

}  // namespace engine
