// The audio middleware stand-in's type registration.
#pragma once

namespace soundkit {

/// Registers the bank type and the loader of bank files ("bank") with the asset database; calling it
/// again is harmless.
void RegisterSoundkitTypes();

}  // namespace soundkit
