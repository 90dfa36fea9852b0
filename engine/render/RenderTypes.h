// Registers the render types and loaders.
#pragma once

namespace engine {

/// Registers the renderer's component and asset types, the sheet and material loaders, the built-in
/// shaders and the debug-line hook; harmless twice.
void RegisterRenderTypes();

}  // namespace engine
