// The content rules: files load, scenes and prefabs run cleanly, required components, persistent calls.
#include "tests/support/ContentChecker.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/base/File.h"
#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Transform.h"
#include "engine/runtime/Player.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/ObjectTreeReader.h"
#include "engine/scene/ProjectFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/data/CipherSettings.h"
#include "tests/support/TempFolder.h"

namespace testkit {
namespace {

using engine::GameObject;
using engine::Ref;

// Keeps the Error, Assert and Exception entries written while it is installed (standard error muted).
class LineCollector : public engine::LogSink {
public:
    void Write(const engine::LogEntry& entry, const std::string&) override {
        if (entry.type == engine::LogType::Error || entry.type == engine::LogType::Assert ||
            entry.type == engine::LogType::Exception) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(entry.condition);
        }
    }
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
    explicit CheckWorld(const std::string& root) {
        engine::StaticsRegistry::ResetAll();
        engine::Log::set_StderrEnabled(false);
        engine::Log::AddSink(collector_);
        try {
            engine::ProjectFile::Read(root).Apply(root);
            // What the host sets up besides the project: a data folder (here a temporary one) and the
            // cipher setting, when the content has one.
            engine::PersistentDataFolder::set_path(dataFolder_.get_Path());
            if (engine::File::Exists(game::CipherSettings::PathIn(root))) {
                game::CipherSettings::set_Current(
                    game::CipherSettings::Load(game::CipherSettings::PathIn(root)));
            }
        } catch (const std::exception& error) {
            projectError_ = error.what();
        }
    }
    ~CheckWorld() {
        player_.reset();
        engine::StaticsRegistry::ResetAll();
    }
    CheckWorld(const CheckWorld&) = delete;
    CheckWorld& operator=(const CheckWorld&) = delete;

    const std::string& get_projectError() const { return projectError_; }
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
        player_->RequestQuit();
        RunFrame();
    }
    /// Each logged line as a finding of `file`.
    void TakeLines(const std::string& file, std::vector<std::string>& findings) {
        for (const std::string& line : collector_->Take()) {
            findings.push_back(file + ": " + line);
        }
    }

private:
    engine::test::TempFolder dataFolder_;
    std::shared_ptr<LineCollector> collector_ = std::make_shared<LineCollector>();
    std::unique_ptr<engine::Player> player_;
    std::string projectError_;
};

bool IsGameFolder(const std::string& relative) {
    for (const char* folder : {"streaming/", "config/", "src/"}) {
        if (relative.rfind(folder, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string PathOf(const GameObject& object) {
    std::string path = object.get_name();
    for (Ref<engine::Transform> parent = object.get_transform()->get_parent(); parent;
         parent = parent->get_parent()) {
        path = parent->get_gameObject()->get_name() + "/" + path;
    }
    return path;
}

void WalkTree(const GameObject& object, const std::function<void(const GameObject&)>& visit) {
    visit(object);
    const Ref<engine::Transform> transform = object.get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i) {
        WalkTree(*transform->GetChild(i)->get_gameObject(), visit);
    }
}

// The trees of every scene and prefab file that loads (those that do not are `FilesLoad`'s findings).
void ForEachLoadedTree(const ContentChecker& checker, const std::string& root,
                       const std::function<void(const std::string& file, const GameObject& root)>& visit) {
    for (const std::string& file : checker.ContentFiles()) {
        CheckWorld world(root);
        if (!world.get_projectError().empty()) {
            return;
        }
        try {
            const engine::ContentDocument document = engine::ContentDocument::Read(root + "/" + file, file);
            const std::string kind = document.PeekKind();
            if (kind == "scene") {
                const engine::Scene staging = engine::SceneList::CreateDormant(file);
                for (const Ref<GameObject>& object : engine::ObjectTreeReader::ReadScene(document, staging)) {
                    visit(file, *object);
                }
            } else if (kind == "prefab") {
                visit(file, *engine::AssetDatabase::LoadOrThrow(file, "", GameObject::StaticType())
                                 .Cast<GameObject>());
            }
        } catch (const std::exception&) {
        }
    }
}

// Calls `visit(event type, value, field path)` for every persistent-call list inside `value`.
void ForEachEvent(
    const engine::FieldType& type, const void* value, const std::string& path,
    const std::function<void(const engine::FieldType&, const void*, const std::string&)>& visit) {
    switch (type.kind) {
        case engine::FieldKind::Event:
            visit(type, value, path);
            return;
        case engine::FieldKind::Record:
            for (const engine::FieldInfo& field : type.record().get_fields()) {
                if (!field.get_runtimeOnly()) {
                    ForEachEvent(field.get_type(), field.Address(value), path + "." + field.get_name(),
                                 visit);
                }
            }
            return;
        case engine::FieldKind::List: {
            const engine::ListOps& ops = *type.listOps;
            for (size_t i = 0; i < ops.size(value); ++i) {
                ForEachEvent(ops.element(), ops.at(const_cast<void*>(value), i),
                             path + "[" + std::to_string(i) + "]", visit);
            }
            return;
        }
        default:
            return;
    }
}

bool DeclaresMethod(const engine::TypeInfo& type, const std::string& name) {
    for (const engine::TypeInfo* current = &type; current != nullptr && !current->get_isScriptBase();
         current = current->get_base()) {
        for (const engine::MethodInfo& method : current->get_methods()) {
            if (method.get_name() == name) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ContentChecker::ContentChecker(std::string root) : root_(std::move(root)) {}

std::vector<std::string> ContentChecker::ContentFiles() const {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") {
            continue;
        }
        const std::string relative = std::filesystem::relative(it->path(), root_).generic_string();
        if (!IsGameFolder(relative)) {
            files.push_back(relative);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> ContentChecker::FilesLoad() const {
    std::vector<std::string> findings;
    for (const std::string& file : ContentFiles()) {
        CheckWorld world(root_);
        try {
            if (file == engine::ProjectFile::kFileName) {
                engine::ProjectFile::Read(root_);
                continue;
            }
            if (!world.get_projectError().empty()) {
                continue;  // reported for project.json
            }
            const engine::ContentDocument document = engine::ContentDocument::Read(root_ + "/" + file, file);
            if (document.PeekKind() == "scene") {
                engine::ObjectTreeReader::ReadScene(document, engine::SceneList::CreateDormant(file));
            } else {
                engine::AssetDatabase::LoadOrThrow(file, "", engine::Object::StaticType());
            }
        } catch (const std::exception& error) {
            const std::string what = error.what();
            findings.push_back(what.rfind(file, 0) == 0 ? what : file + ": " + what);
        }
    }
    return findings;
}

std::vector<std::string> ContentChecker::ScenesRun() const {
    std::vector<std::string> findings;
    std::vector<std::string> scenes;
    {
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
        const std::shared_ptr<engine::SceneOperation> operation =
            engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Single);
        world.RunFrame();
        if (operation == nullptr || !operation->get_error().empty()) {
            world.TakeLines(file, findings);
            continue;
        }
        world.RunFrame();
        world.Quit();
        world.TakeLines(file, findings);
    }
    return findings;
}

std::vector<std::string> ContentChecker::PrefabsRun() const {
    std::vector<std::string> findings;
    for (const std::string& file : ContentFiles()) {
        if (file.size() < 12 || file.compare(file.size() - 12, 12, ".prefab.json") != 0) {
            continue;
        }
        CheckWorld world(root_);
        if (!world.get_projectError().empty()) {
            return {engine::ProjectFile::kFileName + std::string(": ") + world.get_projectError()};
        }
        world.StartPlayer();
        engine::SceneList::set_activeScene(engine::SceneList::Create("checker"));
        try {
            const Ref<GameObject> prefab =
                engine::AssetDatabase::LoadOrThrow(file, "", GameObject::StaticType()).Cast<GameObject>();
            const Ref<GameObject> copy = engine::Object::Instantiate(prefab);
            copy->SetActive(true);
            world.RunFrame();
            if (copy) {
                copy->SetActive(false);
                engine::Object::Destroy(copy);
            }
            world.RunFrame();
        } catch (const std::exception& error) {
            const std::string what = error.what();
            findings.push_back(what.rfind(file, 0) == 0 ? what : file + ": " + what);
        }
        world.Quit();
        world.TakeLines(file, findings);
    }
    return findings;
}

std::vector<std::string> ContentChecker::RequiredComponents() const {
    std::vector<std::string> findings;
    ForEachLoadedTree(*this, root_, [&findings](const std::string& file, const GameObject& root) {
        WalkTree(root, [&](const GameObject& object) {
            for (int32_t i = 0; i < object.get_componentCount(); ++i) {
                const engine::TypeInfo& type = object.GetComponentAtIndex(i)->GetType();
                for (const engine::TypeInfo* required : type.GetRequiredComponents()) {
                    if (!object.GetComponent(*required)) {
                        findings.push_back(file + ": '" + PathOf(object) + "': " + type.get_name() +
                                           " needs a " + required->get_name() + " beside it");
                    }
                }
            }
        });
    });
    return findings;
}

std::vector<std::string> ContentChecker::PersistentCalls() const {
    std::vector<std::string> findings;
    ForEachLoadedTree(*this, root_, [&findings](const std::string& file, const GameObject& root) {
        WalkTree(root, [&](const GameObject& object) {
            for (int32_t i = 1; i < object.get_componentCount(); ++i) {
                const Ref<engine::Component> component = object.GetComponentAtIndex(i);
                const std::string owner = "'" + PathOf(object) + "' " + component->GetType().get_name();
                for (const engine::FieldInfo* field : component->GetType().GetAllFields()) {
                    if (field->get_runtimeOnly()) {
                        continue;
                    }
                    const void* value = field->Address(static_cast<const void*>(component.Get()));
                    ForEachEvent(
                        field->get_type(), value, field->get_name(),
                        [&](const engine::FieldType& type, const void* event, const std::string& path) {
                            for (size_t n = 0; n < type.eventOps->count(event); ++n) {
                                engine::ObjectId target;
                                std::string method;
                                type.eventOps->get(event, n, target, method);
                                const engine::Object* listener = engine::ObjectTable::Find(target);
                                const std::string at =
                                    file + ": " + owner + "." + path + "[" + std::to_string(n) + "]: ";
                                if (listener == nullptr) {
                                    findings.push_back(at + "the listener has no target");
                                } else if (!DeclaresMethod(listener->GetType(), method)) {
                                    findings.push_back(at + "'" + listener->GetType().get_name() +
                                                       "' has no method '" + method + "'");
                                }
                            }
                        });
                }
            }
        });
    });
    return findings;
}

std::string ContentChecker::Report(const std::vector<std::string>& findings) {
    std::string text;
    for (const std::string& finding : findings) {
        text += finding + "\n";
    }
    return text;
}

}  // namespace testkit
