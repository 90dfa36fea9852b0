// Registers the audio types.
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioClipLibraryReader.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

// Makes the audio types known to the type registry and hands the asset database a reader for clip
// libraries, so content that names either must load after this has run.
void RegisterAudioTypes() {
    TypeRegistry::Register<AudioSource>();
    TypeRegistry::Register<AudioClip>();
    TypeRegistry::Register<AudioClipLibrary>();
    AssetDatabase::RegisterLoader(AudioClipLibraryReader::kFormatKind, &AudioClipLibraryReader::Read);
}

}  // namespace engine
