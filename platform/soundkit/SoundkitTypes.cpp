// Registers the middleware stand-in's types.
#include "platform/soundkit/SoundkitTypes.h"

#include "engine/object/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"
#include "platform/soundkit/Bank.h"
#include "platform/soundkit/BankReader.h"

namespace soundkit {

// Ties the bank type and its file reader to the engine's registries, which must happen before
// `RuntimeManager::LoadBank` asks for a `Bank`.
void RegisterSoundkitTypes() {
    engine::TypeRegistry::Register<Bank>();
    engine::AssetDatabase::RegisterLoader(BankReader::kFormatKind, &BankReader::Read);
}

}  // namespace soundkit
