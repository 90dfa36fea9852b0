// ContentChecker: the rules every content folder must pass, each listing every offender with its file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "game/core/SharedNames.h"

namespace testkit {

/// Runs the engine-level content rules over a content folder with the real loaders on headless players.
/// The types the files name must be registered first. Each rule starts from reset engine statics with
/// the folder's project applied, and returns its findings, empty when the rule holds: every offender,
/// each as "<file>:<line>:<column>: <JSON pointer>: <what>" (the rules that run content name the file
/// and what was logged; the constants rule names the constant).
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
    /// Components in scenes and prefabs whose object lacks a component they require (prefab instances:
    /// the prefab root's components with the added ones).
    std::vector<std::string> RequiredComponents() const;
    /// Tags, layers and sorting layers the project does not declare, named by objects ("tag", "layer"),
    /// by fields that name them (state behaviours of controllers included) and by layer masks.
    std::vector<std::string> DeclaredNames() const;
    /// Trigger colliders on one of `probedLayers` (the layers the ground and solid probes cast against):
    /// the probes would find them. A prefab instance moved onto such a layer counts at its "layer".
    std::vector<std::string> TriggersOnProbedLayers(const std::vector<std::string>& probedLayers) const;
    /// Persistent-call listeners whose target is missing or lacks a by-name method taking the event's
    /// arguments, and message fields naming a method no registered type has.
    std::vector<std::string> PersistentCalls() const;
    /// Animation events of clip libraries naming a function no script type registers with a parameter
    /// taking the event's argument (or none).
    std::vector<std::string> AnimationEvents() const;
    /// Middleware event paths in fields that name them, missing from the project's banks or of the wrong
    /// kind (snapshot, one-shot, loop).
    std::vector<std::string> MiddlewarePaths() const;
    /// Shared constants naming nothing the content declares: undeclared tags, layers, sorting layers and
    /// scenes, messages no type registers, animator parameters and states no controller has, middleware
    /// paths no bank holds with their kind. Findings read "<code name> '<text>': <what>".
    std::vector<std::string> SharedConstants(std::span<const game::SharedName> names) const;

    /// The engine content files, as paths under the folder, in ordinal order.
    std::vector<std::string> ContentFiles() const;
    /// One finding per line, for a failure message.
    static std::string Report(const std::vector<std::string>& findings);

private:
    std::string root_;
};

}  // namespace testkit
