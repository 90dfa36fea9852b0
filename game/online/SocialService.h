// SocialService: the game's door to a platform's social features; the base answers neutrally.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

    /// Whether save slots also keep a copy in the platform's cloud storage; false in the base.
    virtual bool IsCloudAvailable() { return false; }
    /// Stores `text` under `name` in the cloud, replacing an older copy; nothing in the base.
    virtual void CloudSave(std::string_view name, std::string_view text);
    /// The copy stored under `name` into `text` and true; false with `text` "" when there is none (always
    /// in the base).
    virtual bool CloudLoad(std::string_view name, std::string& text);
    /// Removes the copy stored under `name`; nothing in the base.
    virtual void CloudDelete(std::string_view name);
    /// Whether a copy is stored under `name`; false in the base.
    virtual bool CloudExists(std::string_view name);
    /// Reports the achievement `id` as done; nothing in the base.
    virtual void UnlockAchievement(std::string_view id);
    /// Adds `amount` to the progress counter of `category`; nothing in the base.
    virtual void AddStat(int32_t category, int32_t amount);
    /// Told right after a run of `AddStat` calls; nothing in the base.
    virtual void OnStatsChanged();

protected:
    SocialService() = default;
    /// Set-up of the service, run once by `Create`; nothing in the base.
    virtual void Init() {}
};

}  // namespace game
