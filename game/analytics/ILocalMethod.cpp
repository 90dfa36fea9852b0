// ILocalMethod: the process's instance.
#include "game/analytics/ILocalMethod.h"

#include <atomic>

#include "game/analytics/LinuxLocalMethod.h"

namespace game {
namespace {

std::atomic<ILocalMethod*> installed{nullptr};

}  // namespace

ILocalMethod& ILocalMethod::Instance() {
    // Never destroyed: client threads may still ask it while the process exits.
    static LinuxLocalMethod* platform = new LinuxLocalMethod();
    ILocalMethod* method = installed.load();
    return method ? *method : *platform;
}

ILocalMethod* ILocalMethod::Install(ILocalMethod* method) {
    return installed.exchange(method);
}

}  // namespace game
