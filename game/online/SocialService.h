// SocialService: the game's door to a platform's social features; the base answers neutrally.
#pragma once

#include <memory>

namespace game {

/// One lives for the run, made by the game root through `Create`; every other part reaches it through
/// `Instance` (the most recently created, until it is destroyed). Main thread only.
class SocialService {
public:
    static SocialService* Instance;

    /// Makes a T (this class or a subclass), stores it in `Instance`, then runs its `Init`.
    template <typename T>
    static std::unique_ptr<T> Create() {
        std::unique_ptr<T> service(new T());
        Instance = service.get();
        service->Init();
        return service;
    }

    virtual ~SocialService();
    SocialService(const SocialService&) = delete;
    SocialService& operator=(const SocialService&) = delete;

    /// Per-frame work of the service; the game root calls it once per rendered frame.
    virtual void Update() {}

protected:
    SocialService() = default;
    /// Set-up of the service, run once by `Create`; nothing in the base.
    virtual void Init() {}
};

}  // namespace game
