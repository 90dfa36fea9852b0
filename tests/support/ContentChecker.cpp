// The content rules: files load, scenes and prefabs run cleanly, required components, persistent calls.
#include "tests/support/ContentChecker.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>

#include "engine/base/File.h"
#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SortingLayer.h"
#include "engine/runtime/Player.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/ObjectTreeReader.h"
#include "engine/scene/ProjectFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/data/CipherSettings.h"
#include "platform/soundkit/RuntimeManager.h"
#include "tests/support/ContentWalker.h"
#include "tests/support/TempFolder.h"

namespace testkit {
namespace {

using engine::GameObject;
using engine::Ref;

// Keeps the Error, Assert and Exception entries written while it is installed (standard error muted).
class LineCollector : public engine::LogSink {
public:
    // Filters by type, so warnings and plain messages are dropped, and keeps just the condition
    // text of an entry; the formatted string in the second parameter is ignored. The lock is
    // shared with `Take`, so an entry logged from another thread cannot touch the vector while it
    // is being emptied.
    void Write(const engine::LogEntry& entry, const std::string&) override {
        if (entry.type == engine::LogType::Error || entry.type == engine::LogType::Assert ||
            entry.type == engine::LogType::Exception) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(entry.condition);
        }
    }
    // Swapping with an empty vector hands the lines over and clears the collector in one step
    // under the lock. A second call straight after returns nothing, so a line becomes a finding
    // once.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> taken;
        taken.swap(lines_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Engine statics reset, the project applied and the log collected, for the life of one check.
class CheckWorld {
public:
    // The reset comes first so that nothing left in engine statics by an earlier check reaches
    // this one, and the sink is added before the project is read so that errors logged while it is
    // applied are collected too. A project that throws does not escape the constructor: its text
    // lands in `projectError_`, which callers test before they rely on project settings.
    explicit CheckWorld(const std::string& root) {
        engine::StaticsRegistry::ResetAll();
        engine::Log::set_StderrEnabled(false);
        engine::Log::AddSink(collector_);
        try {
            // Whatever throws here also skips the data folder and the cipher setting below, so a
            // world with a project error is only partly set up.
            engine::ProjectFile::Read(root).Apply(root);
            // What the host sets up besides the project: a data folder (here a temporary one) and the
            // cipher setting, when the content has one.
            engine::PersistentDataFolder::set_path(dataFolder_.get_Path());
            // The cipher file is optional: without it the setting stays as the reset left it, and
            // that is no error. A file that exists but fails to load does count as a project
            // error.
            if (engine::File::Exists(game::CipherSettings::PathIn(root))) {
                game::CipherSettings::set_Current(
                    game::CipherSettings::Load(game::CipherSettings::PathIn(root)));
            }
        } catch (const std::exception& error) {
            projectError_ = error.what();
        }
    }
    ~CheckWorld() {
        // The player goes before the statics are reset, because tearing it down may still use
        // them. The members are destroyed after this body, in reverse order of declaration, so the
        // temporary data folder outlives the player as well.
        player_.reset();
        engine::StaticsRegistry::ResetAll();
    }
    CheckWorld(const CheckWorld&) = delete;
    CheckWorld& operator=(const CheckWorld&) = delete;

    const std::string& get_projectError() const { return projectError_; }
    // Must be called before `RunFrame` or `Quit`, which use `player_` without a null test. Checks
    // that merely read documents skip it, and then no frame runs in their world.
    engine::Player& StartPlayer() {
        player_ = std::make_unique<engine::Player>();
        return *player_;
    }
    /// One frame with one fixed step.
    void RunFrame() {
        engine::FrameInput input;
        input.realDelta = 0.02;
        input.fixedSteps = 1;
        player_->RunFrame(input);
    }
    /// Ends the player: `OnApplicationQuit`, then everything is destroyed.
    void Quit() {
        // The request is followed by a whole frame, so what objects log while quitting is still
        // collected. Callers therefore take the lines after `Quit`, not before it.
        player_->RequestQuit();
        RunFrame();
    }
    /// Each logged line as a finding of `file`.
    void TakeLines(const std::string& file, std::vector<std::string>& findings) {
        // Empties the collector, so the lines of one file cannot turn up again under another. The
        // prefix is the file name alone, since a logged line carries no position in the document.
        for (const std::string& line : collector_->Take()) {
            findings.push_back(file + ": " + line);
        }
    }

private:
    // Declared first and so destroyed last: the folder stays on disk until the player and the
    // collector are gone.
    engine::test::TempFolder dataFolder_;
    std::shared_ptr<LineCollector> collector_ = std::make_shared<LineCollector>();
    std::unique_ptr<engine::Player> player_;
    std::string projectError_;
};

bool IsGameFolder(const std::string& relative) {
    for (const char* folder : {"streaming/", "config/", "src/"}) {
        // `rfind` with position 0 can match at the start alone, which makes it a prefix test.
        // "config/a.json" is left out of the content, while "scenes/config/a.json" and
        // "configs.json" stay in; the slash at the end of the folder name rules out the last one.
        if (relative.rfind(folder, 0) == 0) {
            return true;
        }
    }
    return false;
}

using Json = engine::ContentDocument::Json;

// "<file>:<line>:<column>: <pointer>: <what>".
std::string Located(const engine::ContentDocument& document, const std::string& pointer,
                    const std::string& what) {
    // The location is joined to the pointer without a separator, so `Locate` has to end its text
    // with one for the format above to hold.
    return document.Locate(pointer) + pointer + ": " + what;
}

// Calls `visit` with every file of `kinds` that parses, each in a fresh check world.
void ForEachFileOf(const ContentChecker& checker, const std::string& root,
                   const std::vector<std::string>& kinds,
                   const std::function<void(const engine::ContentDocument&)>& visit) {
    // A new world is built per file, even for files whose kind is then skipped, so that a visit
    // starts with the project applied and nothing loaded by the file before it.
    for (const std::string& file : checker.ContentFiles()) {
        CheckWorld world(root);
        if (!world.get_projectError().empty()) {
            // The project is the same for the remaining files, so they would fail in the same way:
            // the walk ends and `visit` is not called again.
            return;
        }
        try {
            const engine::ContentDocument document = engine::ContentDocument::Read(root + "/" + file, file);
            // The kind is compared before the visit, so callbacks can rely on getting a document
            // of a kind they asked for. A file that does not parse is passed over here, as
            // `FilesLoad` is the check that reports it. The catch spans `visit` too: a throw there
            // ends that one file, and findings already added remain.
            if (std::find(kinds.begin(), kinds.end(), document.PeekKind()) != kinds.end()) {
                visit(document);
            }
        } catch (const std::exception&) {
        }
    }
}

// Calls `visit` with every scene and prefab file that parses, each in a fresh check world.
void ForEachTreeFile(const ContentChecker& checker, const std::string& root,
                     const std::function<void(const engine::ContentDocument&)>& visit) {
    ForEachFileOf(checker, root, {"scene", "prefab"}, visit);
}

// Every method named `name` from `type` up to the script base (the whole chain for other types).
std::vector<const engine::MethodInfo*> MethodsNamed(const engine::TypeInfo& type, std::string_view name) {
    std::vector<const engine::MethodInfo*> found;
    // The walk goes from the type itself to its bases, so the most derived methods come first in
    // the result. It stops before the script base, which keeps that class's own methods from
    // counting as listener targets; a type without a script base is followed until there is no
    // base left.
    for (const engine::TypeInfo* at = &type; at != nullptr && !at->get_isScriptBase(); at = at->get_base()) {
        for (const engine::MethodInfo& method : at->get_methods()) {
            if (method.get_name() == name) {
                found.push_back(&method);
            }
        }
    }
    return found;
}

// Whether some registered type has a by-name method called `name`.
bool AnyTypeHasMethod(std::string_view name) {
    // Compares names and nothing else, so a hit says that the name exists somewhere, not that a
    // certain object has it or that the arguments fit. It serves message names, whose receiver is
    // not known from the content.
    for (const engine::TypeInfo* type : engine::TypeRegistry::GetAll()) {
        for (const engine::MethodInfo& method : type->get_methods()) {
            if (method.get_name() == name) {
                return true;
            }
        }
    }
    return false;
}

// Whether `method` takes exactly the event's arguments (an object argument of the event's type or a
// subclass of the parameter's).
bool TakesArguments(const engine::MethodInfo& method, std::span<const engine::ParameterType> arguments) {
    const std::vector<engine::ParameterType>& parameters = method.get_parameters();
    // The counts must match, so a method without parameters does not fit an event that passes one
    // argument. With no arguments and no parameters the loop is skipped and the answer is true.
    if (parameters.size() != arguments.size()) {
        return false;
    }
    for (size_t i = 0; i < parameters.size(); ++i) {
        // Kinds must be equal, with no conversion: an Int32 argument does not fit a Float
        // parameter.
        if (parameters[i].kind != arguments[i].kind) {
            return false;
        }
        // Objects are also compared by type, in one direction: an argument type derived from the
        // parameter's type fits, a base type of it does not. When either side names no type, the
        // equal kinds are enough.
        if (parameters[i].kind == engine::VariantKind::Object && parameters[i].objectType != nullptr &&
            arguments[i].objectType != nullptr &&
            !arguments[i].objectType().IsA(parameters[i].objectType())) {
            return false;
        }
    }
    return true;
}

std::string KindsText(std::span<const engine::ParameterType> arguments) {
    std::string text;
    for (const engine::ParameterType& argument : arguments) {
        // The separator is added once there is text before it, so one argument gives its kind name
        // alone and two give both names with ", " between. No arguments give "", which the caller
        // prints as "Name()".
        text += (text.empty() ? "" : ", ") + std::string(engine::VariantKindName(argument.kind));
    }
    return text;
}

bool IsAudioRole(engine::FieldRole role) {
    // These are the roles `AudioPathFault` can judge; a role added to one of the two functions has
    // to be added to the other, and to the switch in `SharedConstants`.
    return role == engine::FieldRole::AudioEvent || role == engine::FieldRole::AudioOneShot ||
           role == engine::FieldRole::AudioLoop || role == engine::FieldRole::AudioSnapshot;
}

// Why `path` does not serve as `role`, or "" when it does; the project's banks are loaded.
std::string AudioPathFault(engine::FieldRole role, const std::string& path) {
    // Existence is tested first, so the description below is asked for a path that a loaded bank
    // really has. It also means the banks must be loaded before this call, or each path would be
    // reported as missing.
    if (!soundkit::RuntimeManager::HasEvent(path)) {
        return "no loaded bank has the event '" + path + "'";
    }
    const soundkit::EventDescription description = soundkit::RuntimeManager::GetEventDescription(path);
    // Both flags start as false, so an event that is neither a one-shot nor a snapshot is
    // described as a loop.
    bool oneShot = false;
    bool snapshot = false;
    description.isOneshot(oneShot);
    description.isSnapshot(snapshot);
    // The snapshot flag is looked at before the one-shot flag, so an event with both set is called
    // a snapshot. The role tests below follow the same order of precedence.
    const char* kind = snapshot ? "a snapshot" : (oneShot ? "a one-shot" : "a loop");
    if (role == engine::FieldRole::AudioSnapshot && !snapshot) {
        return "'" + path + "' is " + kind + ", not a snapshot";
    }
    if (role == engine::FieldRole::AudioOneShot && (snapshot || !oneShot)) {
        return "'" + path + "' is " + kind + ", not a one-shot";
    }
    if (role == engine::FieldRole::AudioLoop && (snapshot || oneShot)) {
        return "'" + path + "' is " + kind + ", not a loop";
    }
    // This is the broadest role: one-shots and loops both serve, and just snapshots are turned
    // away. For example, a looping path passes as `AudioEvent` and as `AudioLoop`, but as
    // `AudioOneShot` it gives "is a loop, not a one-shot".
    if (role == engine::FieldRole::AudioEvent && snapshot) {
        return "'" + path + "' is a snapshot, not an event";
    }
    return "";
}

// Why a declared-name text of `role` is not declared, or "" when it is (tags, layers, sorting layers).
std::string DeclarationFault(engine::FieldRole role, const std::string& name) {
    // The lookups read the applied project, so this has to run inside a live `CheckWorld`. Roles
    // other than these three give "", which lets callers pass the role of whatever field they are
    // at without sorting the roles first.
    switch (role) {
        case engine::FieldRole::Tag:
            return engine::ProjectSettings::IsTagDeclared(name) ? ""
                                                                : "the tag '" + name + "' is not declared";
        case engine::FieldRole::Layer:
            // `NameToLayer` gives an index, and 0 is a real layer, so the test for a known name is
            // `>= 0` and not a test for non-zero.
            return engine::ProjectSettings::NameToLayer(name) >= 0 ? "" : "no layer is named '" + name + "'";
        case engine::FieldRole::SortingLayer:
            return engine::SortingLayer::IsDeclared(name)
                       ? ""
                       : "the sorting layer '" + name + "' is not declared";
        default:
            return "";
    }
}

// The parameter and state names of every controller file of the folder.
void ControllerNames(const ContentChecker& checker, const std::string& root,
                     std::set<std::string>& parameters, std::set<std::string>& states) {
    // Names from the controllers are pooled into two sets, so a later hit means that some
    // controller has the name, not a particular one. The files are read as plain JSON without
    // loading the controllers.
    for (const std::string& file : checker.ContentFiles()) {
        try {
            const engine::ContentDocument document = engine::ContentDocument::Read(root + "/" + file, file);
            if (document.PeekKind() != "controller") {
                continue;
            }
            const Json& json = document.get_root();
            // The order of the tests matters here and in the conditions below: a key is read after
            // `contains` has found it, and a value is converted after its type is known. Entries
            // of another shape are passed over, so one odd parameter does not hide the rest.
            if (json.contains("parameters") && json["parameters"].is_array()) {
                for (const Json& parameter : json["parameters"]) {
                    if (parameter.is_object() && parameter.contains("name") &&
                        parameter["name"].is_string()) {
                        parameters.insert(parameter["name"].get<std::string>());
                    }
                }
            }
            if (json.contains("layers") && json["layers"].is_array()) {
                for (const Json& layer : json["layers"]) {
                    if (!layer.is_object() || !layer.contains("states") || !layer["states"].is_array()) {
                        continue;
                    }
                    for (const Json& state : layer["states"]) {
                        if (state.is_object() && state.contains("name") && state["name"].is_string()) {
                            states.insert(state["name"].get<std::string>());
                        }
                    }
                }
            }
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

// Just stores the root. The checks list and read the files anew when they are called, so edits
// made on disk between two calls are seen.
ContentChecker::ContentChecker(std::string root) : root_(std::move(root)) {}

std::vector<std::string> ContentChecker::ContentFiles() const {
    std::vector<std::string> files;
    std::error_code error;
    // The `error_code` forms of the constructor and of `increment` report through `error` instead
    // of throwing. A root that cannot be opened gives an empty list, and a failure while advancing
    // ends the walk with the files found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") {
            continue;
        }
        // `generic_string` uses forward slashes on every platform. The folder prefixes in
        // `IsGameFolder`, the comparison with the project file's name and the paths in the
        // findings all depend on that form.
        const std::string relative = std::filesystem::relative(it->path(), root_).generic_string();
        if (!IsGameFolder(relative)) {
            files.push_back(relative);
        }
    }
    // Directory iteration has no set order; sorting makes the findings come out in the same order
    // on every machine.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> ContentChecker::FilesLoad() const {
    std::vector<std::string> findings;
    for (const std::string& file : ContentFiles()) {
        // A new world per file, so that a file has to load by itself and cannot lean on what an
        // earlier one left in the statics.
        CheckWorld world(root_);
        try {
            if (file == engine::ProjectFile::kFileName) {
                // The world has already read the project, but it kept the error to itself. Reading
                // it again lets the exception reach the catch below, where it becomes a finding.
                // The `continue` is needed because the project file is not an asset the database
                // should load.
                engine::ProjectFile::Read(root_);
                continue;
            }
            if (!world.get_projectError().empty()) {
                continue;  // reported for project.json
            }
            const engine::ContentDocument document = engine::ContentDocument::Read(root_ + "/" + file, file);
            if (document.PeekKind() == "scene") {
                // A scene is read into a scene object made for it, while other kinds go through
                // the asset database with the widest type, so whatever the file holds is accepted.
                // No player is started, so no frame runs here; running is left to `ScenesRun` and
                // `PrefabsRun`.
                engine::ObjectTreeReader::ReadScene(document, engine::SceneList::CreateDormant(file));
            } else {
                engine::AssetDatabase::LoadOrThrow(file, "", engine::Object::StaticType());
            }
        } catch (const std::exception& error) {
            const std::string what = error.what();
            // Some errors already start with the file and position, others are bare text.
            // "a.json:3:5: bad" is kept as it is, while "bad" becomes "a.json: bad", so the file
            // is named once either way.
            findings.push_back(what.rfind(file, 0) == 0 ? what : file + ": " + what);
        }
    }
    return findings;
}

std::vector<std::string> ContentChecker::ScenesRun() const {
    std::vector<std::string> findings;
    std::vector<std::string> scenes;
    {
        // This world exists to get the scene list and lives in its own block, so it ends before
        // the loop builds the next one; two worlds at once would reset each other's statics. The
        // list is copied out because the project it comes from does not outlast the world.
        CheckWorld world(root_);
        if (!world.get_projectError().empty()) {
            return {engine::ProjectFile::kFileName + std::string(": ") + world.get_projectError()};
        }
        scenes = engine::ProjectFile::get_current().scenes;
    }
    for (const std::string& name : scenes) {
        const std::string file = engine::ProjectFile::ScenePath(name);
        CheckWorld world(root_);
        world.StartPlayer();
        // The load is asynchronous, so its result is looked at after a frame has run. The player
        // has to be started before this, since that frame is run by it.
        const std::shared_ptr<engine::SceneOperation> operation =
            engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Single);
        world.RunFrame();
        // A load that failed leaves no scene to run, so the second frame and the quit are skipped.
        // The lines logged so far are taken, and the world's destructor drops the player.
        if (operation == nullptr || !operation->get_error().empty()) {
            world.TakeLines(file, findings);
            continue;
        }
        // A scene that loads gets three frames in all: one for the load, this one with the scene
        // in place, and the one inside `Quit`. The lines are taken after the last, so errors from
        // start to shutdown count.
        world.RunFrame();
        world.Quit();
        world.TakeLines(file, findings);
    }
    return findings;
}

std::vector<std::string> ContentChecker::PrefabsRun() const {
    std::vector<std::string> findings;
    for (const std::string& file : ContentFiles()) {
        // ".prefab.json" has 12 characters. The length test must come first: for a shorter name
        // `size() - 12` would wrap around to a huge position and `compare` would throw. For
        // "a.prefab.json", with 13 characters, the comparison starts at index 1.
        if (file.size() < 12 || file.compare(file.size() - 12, 12, ".prefab.json") != 0) {
            continue;
        }
        CheckWorld world(root_);
        if (!world.get_projectError().empty()) {
            return {engine::ProjectFile::kFileName + std::string(": ") + world.get_projectError()};
        }
        world.StartPlayer();
        // No scene is loaded in this check, so an empty one is made active before the prefab is
        // instantiated.
        engine::SceneList::set_activeScene(engine::SceneList::Create("checker"));
        try {
            const Ref<GameObject> prefab =
                engine::AssetDatabase::LoadOrThrow(file, "", GameObject::StaticType()).Cast<GameObject>();
            const Ref<GameObject> copy = engine::Object::Instantiate(prefab);
            // The root of a prefab may be stored inactive; without this call the frame below would
            // pass such a copy by and show nothing about its scripts.
            copy->SetActive(true);
            world.RunFrame();
            // Tested again after the frame, because the copy's own scripts may have destroyed it
            // by then. If it is still there, it is switched off and then destroyed, which
            // exercises both ways of going away.
            if (copy) {
                copy->SetActive(false);
                engine::Object::Destroy(copy);
            }
            // One more frame after the destruction, so that errors logged while the copy goes away
            // are collected as well.
            world.RunFrame();
        } catch (const std::exception& error) {
            const std::string what = error.what();
            findings.push_back(what.rfind(file, 0) == 0 ? what : file + ": " + what);
        }
        // Placed after the catch so that it runs whether or not the prefab threw. One file can
        // thus give an exception finding followed by its logged lines.
        world.Quit();
        world.TakeLines(file, findings);
    }
    return findings;
}

std::vector<std::string> ContentChecker::RequiredComponents() const {
    std::vector<std::string> findings;
    ForEachTreeFile(*this, root_, [&findings](const engine::ContentDocument& document) {
        ContentWalker walker;
        walker.onComponent = [&](const ComponentSite& site) {
            // Walks the requirements of the component's type and looks for each on the same
            // object; children and parents do not count. This relies on `componentTypes` being
            // complete when the callback runs, otherwise the order of components in the file would
            // decide the outcome.
            for (const engine::TypeInfo* required : site.type->GetRequiredComponents()) {
                bool present = false;
                for (const engine::TypeInfo* type : site.object->componentTypes) {
                    // `IsA` lets a subclass satisfy the requirement: where a type asks for a
                    // `Collider2D`, a component of a derived collider type is enough.
                    present = present || type->IsA(*required);
                }
                if (!present) {
                    findings.push_back(Located(
                        document, site.pointer,
                        site.type->get_name() + " needs a " + required->get_name() + " on its object"));
                }
            }
        };
        walker.Walk(document);
    });
    return findings;
}

std::vector<std::string> ContentChecker::DeclaredNames() const {
    std::vector<std::string> findings;
    // Controllers too: their state behaviours name the layers they push.
    ForEachFileOf(*this, root_, {"scene", "prefab", "controller"},
                  [&findings](const engine::ContentDocument& document) {
                      ContentWalker walker;
                      // Tag and layer are keys of the object itself and not component fields, so
                      // they are checked here, while names held in fields reach `onValue`. An
                      // object without a tag or without a layer name has nothing to declare and is
                      // passed over.
                      walker.onObject = [&](const ObjectSite& site) {
                          const Json& json = *site.json;
                          if (json.contains("tag") && json["tag"].is_string()) {
                              const std::string fault =
                                  DeclarationFault(engine::FieldRole::Tag, json["tag"].get<std::string>());
                              if (!fault.empty()) {
                                  findings.push_back(Located(
                                      document, engine::JsonPointerChild(site.pointer, "tag"), fault));
                              }
                          }
                          if (!site.layerName.empty()) {
                              const std::string fault =
                                  DeclarationFault(engine::FieldRole::Layer, site.layerName);
                              if (!fault.empty()) {
                                  findings.push_back(Located(
                                      document, engine::JsonPointerChild(site.pointer, "layer"), fault));
                              }
                          }
                      };
                      walker.onValue = [&](const ValueSite& site) {
                          if (!site.json->is_string()) {
                              return;
                          }
                          // Text in a layer mask names a layer whatever role the field declares,
                          // so the kind of the value overrides the role.
                          const engine::FieldRole role = site.type->kind == engine::FieldKind::LayerMask
                                                             ? engine::FieldRole::Layer
                                                             : site.field->get_role();
                          // Text is also used for values of other kinds, and those are not names
                          // to look up. A plain string goes on with its field's role, and
                          // `DeclarationFault` gives "" unless that role is a tag, a layer or a
                          // sorting layer.
                          if (site.type->kind != engine::FieldKind::String &&
                              site.type->kind != engine::FieldKind::LayerMask) {
                              return;
                          }
                          const std::string fault = DeclarationFault(role, site.json->get<std::string>());
                          if (!fault.empty()) {
                              findings.push_back(Located(document, site.pointer, fault));
                          }
                      };
                      walker.Walk(document);
                  });
    return findings;
}

// A trigger can reach a probed layer in two ways, and each callback covers one: `onObject` finds
// prefab instances whose layer is replaced in this document, and `onComponent` finds colliders
// written in the document as triggers.
std::vector<std::string> ContentChecker::TriggersOnProbedLayers(
    const std::vector<std::string>& probedLayers) const {
    std::vector<std::string> findings;
    const auto probed = [&probedLayers](const std::string& layer) {
        return std::find(probedLayers.begin(), probedLayers.end(), layer) != probedLayers.end();
    };
    ForEachTreeFile(*this, root_, [&](const engine::ContentDocument& document) {
        ContentWalker walker;
        walker.onObject = [&](const ObjectSite& site) {
            // The first way needs both a prefab and a layer name written at the instance. Without
            // the name the layer is not changed here, and the prefab's own file is visited
            // separately.
            if (site.prefab.empty() || site.layerName.empty() || !probed(site.layerName)) {
                return;
            }
            try {
                // The document holds the new layer but not the prefab's colliders, so the prefab
                // is loaded to see them. Colliders on the root are looked at and those of its
                // children are not, because the layer belongs to the root object. A prefab that
                // does not load gives no finding in this check.
                const Ref<GameObject> root =
                    engine::AssetDatabase::LoadOrThrow(site.prefab, "", GameObject::StaticType())
                        .Cast<GameObject>();
                for (const Ref<engine::Collider2D>& collider : root->GetComponents<engine::Collider2D>()) {
                    if (collider->get_isTrigger()) {
                        findings.push_back(Located(document, engine::JsonPointerChild(site.pointer, "layer"),
                                                   "moves the trigger " + collider->GetType().get_name() +
                                                       " of its prefab onto '" + site.layerName +
                                                       "', which the ground and solid probes see"));
                    }
                }
            } catch (const std::exception&) {
            }
        };
        walker.onComponent = [&](const ComponentSite& site) {
            if (!site.type->IsA(engine::Collider2D::StaticType()) || !site.json->contains("fields")) {
                return;
            }
            const Json& fields = (*site.json)["fields"];
            // Just an explicit `true` counts as a trigger; a missing field, or a value that is not
            // a boolean, ends the callback.
            if (!fields.is_object() || !fields.contains("isTrigger") || !fields["isTrigger"].is_boolean() ||
                !fields["isTrigger"].get<bool>()) {
                return;
            }
            std::string layer = site.object->layerName;
            // An object with neither a layer name nor a prefab is on layer 0, so that layer's name
            // from the project is used. For a prefab instance the name stays empty instead, since
            // its layer comes from the prefab and not from layer 0.
            if (layer.empty() && site.object->prefab.empty()) {
                layer = engine::ProjectSettings::GetLayerName(0);
            }
            if (probed(layer)) {
                findings.push_back(Located(document, site.pointer,
                                           "the trigger " + site.type->get_name() + " is on '" + layer +
                                               "', which the ground and solid probes see"));
            }
        };
        walker.Walk(document);
    });
    return findings;
}

// Works in two passes over a document: the walk collects the ids and the listeners, and the loop
// after it resolves them. Resolving during the walk would fail for a listener whose target stands
// further down in the file.
std::vector<std::string> ContentChecker::PersistentCalls() const {
    std::vector<std::string> findings;
    ForEachTreeFile(*this, root_, [&findings](const engine::ContentDocument& document) {
        struct Listener {
            std::string pointer;
            // Points into the document's JSON instead of copying it, which holds because the list
            // is used up within this visit, while the document is alive.
            const Json* target;
            std::string method;
            std::span<const engine::ParameterType> arguments;
        };
        // Objects and components are entered in one map, since a reference gives a number without
        // saying which of the two it means. The map starts empty for each document, so ids count
        // within their own file.
        std::map<int64_t, const engine::TypeInfo*> ids;
        std::vector<Listener> listeners;
        ContentWalker walker;
        walker.onObject = [&](const ObjectSite& site) {
            if (site.json->contains("id") && (*site.json)["id"].is_number_integer()) {
                ids[(*site.json)["id"].get<int64_t>()] = &GameObject::StaticType();
            }
        };
        walker.onComponent = [&](const ComponentSite& site) {
            if (site.json->contains("id") && (*site.json)["id"].is_number_integer()) {
                ids[(*site.json)["id"].get<int64_t>()] = site.type;
            }
        };
        walker.onValue = [&](const ValueSite& site) {
            // Message fields are a separate check that needs no target, so it is settled at once
            // during the walk. Empty text means no message and is accepted.
            if (site.field->get_role() == engine::FieldRole::Message && site.json->is_string()) {
                const std::string name = site.json->get<std::string>();
                if (!name.empty() && !AnyTypeHasMethod(name)) {
                    findings.push_back(
                        Located(document, site.pointer, "no registered type has a method '" + name + "'"));
                }
            }
            if (site.type->kind != engine::FieldKind::Event || !site.json->is_array()) {
                return;
            }
            for (size_t i = 0; i < site.json->size(); ++i) {
                const Json& entry = (*site.json)[i];
                if (!entry.is_object() || !entry.contains("target") || !entry.contains("method") ||
                    !entry["method"].is_string()) {
                    continue;
                }
                // The argument types come from the event field, not from the entry, because the
                // event decides what its listeners are given. The pointer includes the index, so a
                // finding leads to the one entry and not to the whole list.
                listeners.push_back({engine::JsonPointerChild(site.pointer, i), &entry["target"],
                                     entry["method"].get<std::string>(), site.type->eventOps->arguments()});
            }
        };
        walker.Walk(document);
        for (const Listener& listener : listeners) {
            const Json& target = *listener.target;
            const engine::TypeInfo* type = nullptr;
            if (target.is_object() && target.contains("ref") && target["ref"].is_number_integer()) {
                const auto found = ids.find(target["ref"].get<int64_t>());
                // An unknown id leaves the type null, which is reported below. With a path the
                // reference is taken as a `GameObject` whatever the id stands for; without one,
                // the type recorded under the id is used.
                type = found == ids.end()
                           ? nullptr
                           : (target.contains("path") ? &GameObject::StaticType() : found->second);
            } else if (target.is_object() && target.contains("asset") && target["asset"].is_string()) {
                try {
                    const std::string name = target.contains("name") && target["name"].is_string()
                                                 ? target["name"].get<std::string>()
                                                 : std::string();
                    // The type of an asset is not written in the reference, so the asset is loaded
                    // to learn it. The name picks an object inside the file and is passed as empty
                    // text when absent. A failed load leaves the type null, so it is reported as a
                    // missing target.
                    type = &engine::AssetDatabase::LoadOrThrow(target["asset"].get<std::string>(), name,
                                                               engine::Object::StaticType())
                                ->GetType();
                } catch (const std::exception&) {
                }
            }
            // Reached for a target of neither form, an id that the document does not have, and an
            // asset that does not load. The `continue` is required, as the method search below
            // dereferences the type.
            if (type == nullptr) {
                findings.push_back(Located(document, listener.pointer, "the listener has no target"));
                continue;
            }
            bool takes = false;
            const std::vector<const engine::MethodInfo*> methods = MethodsNamed(*type, listener.method);
            for (const engine::MethodInfo* method : methods) {
                // One fitting overload is enough, wherever it stands in the chain of bases.
                takes = takes || TakesArguments(*method, listener.arguments);
            }
            if (!takes) {
                // `methods` tells two mistakes apart: if it is empty the name is unknown to the
                // type, otherwise the name exists with other arguments and the text says so. An
                // event without arguments is shown as "Name()".
                findings.push_back(
                    Located(document, listener.pointer,
                            "'" + type->get_name() + "' has no method '" + listener.method + "(" +
                                KindsText(listener.arguments) + ")'" +
                                (methods.empty() ? "" : " (it has one taking other arguments)")));
            }
        }
    });
    return findings;
}

std::vector<std::string> ContentChecker::AnimationEvents() const {
    std::vector<std::string> findings;
    // Gathered once before the files are read, since the set of types does not depend on the
    // content. No `CheckWorld` is needed here: the check compares raw JSON with the registry and
    // loads nothing.
    std::vector<const engine::TypeInfo*> scripts;
    for (const engine::TypeInfo* type : engine::TypeRegistry::GetAll()) {
        if (type->get_isScript()) {
            scripts.push_back(type);
        }
    }
    for (const std::string& file : ContentFiles()) {
        try {
            const engine::ContentDocument document = engine::ContentDocument::Read(root_ + "/" + file, file);
            if (document.PeekKind() != "clips" || !document.get_root().contains("clips") ||
                !document.get_root()["clips"].is_array()) {
                continue;
            }
            const Json& clips = document.get_root()["clips"];
            for (size_t c = 0; c < clips.size(); ++c) {
                if (!clips[c].is_object() || !clips[c].contains("events") || !clips[c]["events"].is_array()) {
                    continue;
                }
                // Builds the pointer step by step: the third event of the first clip ends up as
                // "/clips/0/events/2/function", which is where the finding is placed.
                const std::string eventsAt =
                    engine::JsonPointerChild(engine::JsonPointerChild("/clips", c), "events");
                const Json& events = clips[c]["events"];
                for (size_t e = 0; e < events.size(); ++e) {
                    const Json& event = events[e];
                    if (!event.is_object() || !event.contains("function") || !event["function"].is_string()) {
                        continue;
                    }
                    const std::string function = event["function"].get<std::string>();
                    engine::VariantKind given = engine::VariantKind::None;
                    // An event passes at most one argument, and the first key found decides its
                    // kind: string before float before int. With both "float" and "int" present
                    // the event counts as a float; with none of them the kind stays `None`.
                    if (event.contains("string")) {
                        given = engine::VariantKind::String;
                    } else if (event.contains("float")) {
                        given = engine::VariantKind::Float;
                    } else if (event.contains("int")) {
                        given = engine::VariantKind::Int32;
                    }
                    // The receiver takes the given argument, or nothing.
                    bool named = false;
                    bool takes = false;
                    // A clip does not say which object will play it, so the function is looked for
                    // in all script types, and one type that fits is enough.
                    for (const engine::TypeInfo* type : scripts) {
                        for (const engine::MethodInfo& method : type->get_methods()) {
                            if (method.get_name() != function) {
                                continue;
                            }
                            named = true;
                            const std::vector<engine::ParameterType>& parameters = method.get_parameters();
                            // A method without parameters fits whatever the event carries.
                            // Otherwise it needs exactly one parameter of the given kind: an event
                            // with an "int" fits `f()` and `f(Int32)`, but not `f(Float)`. The
                            // test for `None` keeps an event without an argument from matching a
                            // method that wants one.
                            takes = takes || parameters.empty() ||
                                    (parameters.size() == 1 && given != engine::VariantKind::None &&
                                     parameters[0].kind == given);
                        }
                    }
                    const std::string at =
                        engine::JsonPointerChild(engine::JsonPointerChild(eventsAt, e), "function");
                    // `named` and `takes` are kept apart so that an unknown name and a known name
                    // with the wrong parameter give different findings.
                    if (!named) {
                        findings.push_back(
                            Located(document, at, "no script type has a method '" + function + "'"));
                    } else if (!takes) {
                        findings.push_back(
                            Located(document, at,
                                    "no method '" + function + "' takes " +
                                        (given == engine::VariantKind::None
                                             ? std::string("no argument")
                                             : "a " + std::string(engine::VariantKindName(given)))));
                    }
                }
            }
        } catch (const std::exception&) {
        }
    }
    return findings;
}

std::vector<std::string> ContentChecker::MiddlewarePaths() const {
    std::vector<std::string> findings;
    std::string bankFault;
    ForEachTreeFile(*this, root_, [&](const engine::ContentDocument& document) {
        try {
            // The banks are loaded again for each document, because each visit runs in a new
            // world. They have to be in place before the walk, since `AudioPathFault` asks them
            // about the paths.
            soundkit::RuntimeManager::LoadBanks(engine::ProjectFile::get_current().banks);
        } catch (const std::exception& error) {
            // The fault is stored, not added to the findings, because it would come back for each
            // document; it is reported once after the loop. Paths are not checked in that case, as
            // they would be reported as missing for want of a bank.
            bankFault = error.what();
            return;
        }
        ContentWalker walker;
        walker.onValue = [&](const ValueSite& site) {
            // Empty text is a field without a sound and is accepted. The string test stands before
            // `get_ref`, which throws for a value of another type.
            if (!IsAudioRole(site.field->get_role()) || !site.json->is_string() ||
                site.json->get_ref<const std::string&>().empty()) {
                return;
            }
            const std::string fault = AudioPathFault(site.field->get_role(), site.json->get<std::string>());
            if (!fault.empty()) {
                findings.push_back(Located(document, site.pointer, fault));
            }
        };
        walker.Walk(document);
    });
    if (!bankFault.empty()) {
        findings.push_back(std::string(engine::ProjectFile::kFileName) + ": /banks: " + bankFault);
    }
    return findings;
}

std::vector<std::string> ContentChecker::SharedConstants(std::span<const game::SharedName> names) const {
    std::vector<std::string> findings;
    // One world serves the whole list, since the names are just looked up and nothing is run that
    // could affect the next one. It must stay alive to the end, because the declared names, the
    // scene list and the banks are read from it.
    CheckWorld world(root_);
    if (!world.get_projectError().empty()) {
        return {engine::ProjectFile::kFileName + std::string(": ") + world.get_projectError()};
    }
    std::set<std::string> parameters;
    std::set<std::string> states;
    ControllerNames(*this, root_, parameters, states);
    std::string bankFault;
    try {
        soundkit::RuntimeManager::LoadBanks(engine::ProjectFile::get_current().banks);
    } catch (const std::exception& error) {
        // A bank failure does not end the check: the other kinds of name do not need the banks and
        // are still judged. Each audio name then carries the bank's error as its fault.
        bankFault = error.what();
    }
    const std::vector<std::string>& scenes = engine::ProjectFile::get_current().scenes;
    for (const game::SharedName& name : names) {
        const std::string text(name.text);
        std::string fault;
        // There is no default case, so a compiler that warns about unhandled enumerators can point
        // here when a role is added. A role without a test leaves `fault` empty and the name
        // passes.
        switch (name.kind) {
            case engine::FieldRole::Tag:
            case engine::FieldRole::Layer:
            case engine::FieldRole::SortingLayer:
                fault = DeclarationFault(name.kind, text);
                break;
            case engine::FieldRole::Scene:
                if (std::find(scenes.begin(), scenes.end(), text) == scenes.end()) {
                    fault = "the project lists no scene '" + text + "'";
                }
                break;
            case engine::FieldRole::Message:
                if (!AnyTypeHasMethod(text)) {
                    fault = "no registered type has a method '" + text + "'";
                }
                break;
            case engine::FieldRole::AnimatorParameter:
                if (parameters.count(text) == 0) {
                    fault = "no controller declares the parameter '" + text + "'";
                }
                break;
            case engine::FieldRole::AnimatorState:
                if (states.count(text) == 0) {
                    fault = "no controller has the state '" + text + "'";
                }
                break;
            case engine::FieldRole::AudioEvent:
            case engine::FieldRole::AudioOneShot:
            case engine::FieldRole::AudioLoop:
            case engine::FieldRole::AudioSnapshot:
                fault = bankFault.empty() ? AudioPathFault(name.kind, text)
                                          : "the banks do not load: " + bankFault;
                break;
            case engine::FieldRole::None:
                break;
        }
        if (!fault.empty()) {
            // The finding starts with the name's place in the code instead of a file position,
            // because these names come from the program and not from a document. Findings keep the
            // order of `names`.
            findings.push_back(std::string(name.code) + " '" + text + "': " + fault);
        }
    }
    return findings;
}

std::string ContentChecker::Report(const std::vector<std::string>& findings) {
    std::string text;
    for (const std::string& finding : findings) {
        // A line break follows each finding, the last one included, and no findings give an empty
        // string, so the result can be tested for emptiness or printed as it is.
        text += finding + "\n";
    }
    return text;
}

}  // namespace testkit
