// WorldState: the state text of the running world and its hash, for per-frame determinism checks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit {

class WorldState {
public:
    /// Lines a part of the game adds to every state text (the random generator's counters ...).
    using Contributor = std::pair<std::string, std::function<std::string()>>;

    /// Every loaded scene in load order, then the scene kept across loads; in each, the objects in
    /// pre-order as "<path> <active> p <x y z> r <x y z w> s <x y z>" (local transform, floats exact),
    /// each animator's layers as "  animator <layer> <state hash> <normalized time> <next state hash>";
    /// then each contributor as "[<name>]" and its lines.
    static std::string BuildText(const std::vector<Contributor>& contributors = {});
    /// 64-bit FNV-1a of the text's bytes.
    static uint64_t Hash(std::string_view text) noexcept;
};

}  // namespace testkit
