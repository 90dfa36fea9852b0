// The switches record and its reset.
#include "engine/render/RenderSwitches.h"

#include "engine/base/StaticsRegistry.h"

namespace engine {

RenderSwitches& RenderSwitches::Get() {
    static RenderSwitches switches;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.switches", [] { Get() = RenderSwitches(); });
        return true;
    }();
    (void)registered;
    return switches;
}

}  // namespace engine
