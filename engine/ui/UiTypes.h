// Registration of the UI module: its types, the "rect" pose of UI objects in files, and the canvases
// cameras draw.
#pragma once

namespace engine {

/// Registers the UI types, the "rect" pose format and the camera draw source; harmless twice.
void RegisterUiTypes();

}  // namespace engine
