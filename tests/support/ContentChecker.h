// ContentChecker: the rules every content folder must pass, each listing every offender with its file.
#pragma once

#include <string>
#include <vector>

namespace testkit {

/// Runs the engine-level content rules over a content folder with the real loaders on headless players.
/// The types the files name must be registered first. Each rule starts from reset engine statics with
/// the folder's project applied, and returns its findings ("<file>: <what>"), empty when the rule holds.
class ContentChecker {
public:
    explicit ContentChecker(std::string root);

    /// Every engine content file (a JSON file outside the game's own folders streaming/, config/ and
    /// src/) reads through the loader of its format kind: the project file, scenes, assets.
    std::vector<std::string> FilesLoad() const;
    /// Every scene the project lists loads on its own, activates, starts and runs a frame with one fixed
    /// step, then quits, with no error, assertion or exception logged.
    std::vector<std::string> ScenesRun() const;
    /// Every prefab is instantiated (awake and enabled, its root switched on if it is off), starts, runs
    /// a frame with one fixed step, is switched off and destroyed, with nothing logged as above.
    std::vector<std::string> PrefabsRun() const;
    /// Objects in scenes and prefabs lacking a component that one of their components requires.
    std::vector<std::string> RequiredComponents() const;
    /// Persistent-call listeners in scenes and prefabs whose target is missing or whose method the
    /// target's class does not register.
    std::vector<std::string> PersistentCalls() const;

    /// The engine content files, as paths under the folder, in ordinal order.
    std::vector<std::string> ContentFiles() const;
    /// One finding per line, for a failure message.
    static std::string Report(const std::vector<std::string>& findings);

private:
    std::string root_;
};

}  // namespace testkit
