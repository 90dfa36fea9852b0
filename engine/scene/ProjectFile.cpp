// Reading project.json strictly and handing its settings to the engine.
#include "engine/scene/ProjectFile.h"

#include <cmath>
#include <set>

#include "engine/base/File.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/input/Input.h"
#include "engine/object/ProjectSettings.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "engine/system/Application.h"
#include "engine/system/Screen.h"

namespace engine {
namespace {

using Json = ContentDocument::Json;

// Turns project.json into a checked ProjectFile value and then pushes that value into the engine's
// global settings. Read loads the document and passes it to Parse, which runs one helper for each
// larger section; the helpers fill fields of a local ProjectFile, and the first fault raises
// through the document with a JSON pointer to the spot. Parsing changes no engine setting, so a
// rejected file leaves the running project as it was. Apply does the handover and finally copies
// the value into the single static held by this function, which get_current exposes and Reset
// empties.
ProjectFile& Current() {
    static ProjectFile current;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.scene.project", [] { ProjectFile::Reset(); });
        return true;
    }();
    (void)registered;
    return current;
}

// Checks names that become part of a file path: a scene name goes into ScenePath and the product
// names a folder. 'menu' passes, while an empty name, '..' and 'a/b' fail.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// A list of distinct names.
std::vector<std::string> ReadNames(const ContentDocument& doc, const Json& value, const std::string& pointer,
                                   std::string_view what) {
    doc.RequireArray(value, pointer, what);
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string at = JsonPointerChild(pointer, i);
        std::string name = doc.ReadName(value[i], at);
        // insert reports false for a name already in the set, so the pointer gives the second
        // occurrence: for ["a", "b", "a"] under /tags the fault is at /tags/2.
        if (!seen.insert(name).second) {
            doc.Fail(at, "'" + name + "' is listed twice");
        }
        names.push_back(std::move(name));
    }
    return names;
}

// A built-in layer (0..5) or one this file names.
int32_t ReadLayerName(const ContentDocument& doc, const Json& value, const std::string& pointer,
                      const ProjectFile& project) {
    const std::string name = doc.ReadName(value, pointer);
    for (int32_t layer = 0; layer < ProjectSettings::kFirstUserLayer; ++layer) {
        if (ProjectSettings::GetLayerName(layer) == name) {
            return layer;
        }
    }
    // The file's own layers are not in ProjectSettings until Apply runs, so they are looked up in
    // the project being read.
    for (const auto& [layer, text] : project.layers) {
        if (text == name) {
            return layer;
        }
    }
    doc.Fail(pointer, "no layer is named '" + name + "'");
}

void ReadLayers(const ContentDocument& doc, const Json& value, ProjectFile& project) {
    doc.RequireObject(value, "/layers", "layer names by number");
    // Seeding the set with the names of layers 0 and 5 makes a user layer that repeats either of
    // them fail as a duplicate.
    std::set<std::string> seen{ProjectSettings::GetLayerName(0), ProjectSettings::GetLayerName(5)};
    for (const auto& [key, name] : value.items()) {
        const std::string at = JsonPointerChild("/layers", key);
        int32_t layer = -1;
        // Accepts just one spelling per number: '6' and '31' pass this test, while '06', '+6' and
        // '100' do not. Without it, '6' and '06' would be distinct JSON keys for the same layer
        // and both would be stored.
        const bool canonical = !key.empty() && key.size() <= 2 &&
                               key.find_first_not_of("0123456789") == key.npos &&
                               (key.size() == 1 || key[0] != '0');
        if (!canonical || !NumberText::TryParseInt32(key, layer) ||
            layer < ProjectSettings::kFirstUserLayer || layer >= ProjectSettings::kLayerCount) {
            doc.Fail(at, "'" + key + "' is not a layer that can be named (6 to 31)");
        }
        const std::string text = doc.ReadName(name, at);
        if (!seen.insert(text).second) {
            doc.Fail(at, "another layer is named '" + text + "'");
        }
        project.layers.emplace_back(layer, text);
    }
}

// Key names are the engine's key codes (`None` names no key).
std::vector<KeyCode> ReadKeys(const ContentDocument& doc, const Json& value, const std::string& pointer,
                              std::string_view what) {
    std::vector<KeyCode> keys;
    const std::vector<std::string> names = ReadNames(doc, value, pointer, what);
    for (size_t i = 0; i < names.size(); ++i) {
        KeyCode key = KeyCode::None;
        if (!EnumTryParseName(names[i], key) || key == KeyCode::None) {
            doc.Fail(JsonPointerChild(pointer, i), "'" + names[i] + "' is not a key code name");
        }
        keys.push_back(key);
    }
    return keys;
}

// The presence of 'joystick' picks one of two exclusive forms, and CheckKeys then admits only that
// form's keys: an object with both 'joystick' and 'positive' is refused, and so is {"axis": 0} on
// its own. Fields the chosen form does not set keep the defaults of InputAxisSetting, and the name
// is left for ReadInput to fill in.
InputAxisSetting ReadAxis(const ContentDocument& doc, const Json& value, const std::string& at) {
    doc.RequireObject(value, at,
                      "an axis ({\"positive\": keys, \"negative\": keys} or {\"joystick\": n, ...})");
    InputAxisSetting axis;
    if (value.contains("joystick")) {
        doc.CheckKeys(value, at, {"joystick", "axis", "deadZone", "invert"});
        doc.RequireKey(value, at, "axis");
        axis.joystick =
            doc.ReadInt32(value["joystick"], JsonPointerChild(at, "joystick"), 0, kJoystickKeyCount);
        axis.axis = doc.ReadInt32(value["axis"], JsonPointerChild(at, "axis"), 0, kJoystickAxisCount - 1);
        if (value.contains("deadZone")) {
            const std::string zoneAt = JsonPointerChild(at, "deadZone");
            const double zone = doc.ReadNumber(value["deadZone"], zoneAt);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too.
            if (!(zone >= 0.0 && zone < 1.0)) {
                doc.Fail(zoneAt, "the dead zone must be from 0 to below 1");
            }
            axis.deadZone = static_cast<float>(zone);
        }
        if (value.contains("invert")) {
            axis.invert = doc.ReadBool(value["invert"], JsonPointerChild(at, "invert"));
        }
        return axis;
    }
    doc.CheckKeys(value, at, {"positive", "negative"});
    if (!value.contains("positive") && !value.contains("negative")) {
        doc.Fail(at, "an axis needs positive or negative keys, or a joystick axis");
    }
    if (value.contains("positive")) {
        axis.positive = ReadKeys(doc, value["positive"], JsonPointerChild(at, "positive"), "the axis's keys");
    }
    if (value.contains("negative")) {
        axis.negative = ReadKeys(doc, value["negative"], JsonPointerChild(at, "negative"), "the axis's keys");
    }
    return axis;
}

// Both parts are optional, and button and axis names are the JSON object's keys. Those keys do not
// pass through the document's value readers, which is why emptiness is tested here by hand.
void ReadInput(const ContentDocument& doc, const Json& value, ProjectFile& project) {
    doc.RequireObject(value, "/input", "the input settings");
    doc.CheckKeys(value, "/input", {"buttons", "axes"});
    if (value.contains("buttons")) {
        const Json& buttons = value["buttons"];
        doc.RequireObject(buttons, "/input/buttons", "buttons by name");
        for (const auto& [name, keys] : buttons.items()) {
            const std::string at = JsonPointerChild("/input/buttons", name);
            if (name.empty()) {
                doc.Fail(at, "a button needs a name");
            }
            project.input.buttons.push_back({name, ReadKeys(doc, keys, at, "the button's keys")});
        }
    }
    if (value.contains("axes")) {
        const Json& axes = value["axes"];
        doc.RequireObject(axes, "/input/axes", "axes by name");
        for (const auto& [name, axis] : axes.items()) {
            const std::string at = JsonPointerChild("/input/axes", name);
            if (name.empty()) {
                doc.Fail(at, "an axis needs a name");
            }
            InputAxisSetting setting = ReadAxis(doc, axis, at);
            setting.name = name;
            project.input.axes.push_back(std::move(setting));
        }
    }
}

// Settings absent from the file keep the defaults of ProjectFile, so {"width": 1920} alone gives
// 1920 by 720.
void ReadScreen(const ContentDocument& doc, const Json& value, ProjectFile& project) {
    doc.RequireObject(value, "/screen", "the screen settings");
    doc.CheckKeys(value, "/screen", {"width", "height", "fullScreen", "resolutions"});
    constexpr int32_t kMaxPixels = 65535;
    if (value.contains("width")) {
        project.screenWidth = doc.ReadInt32(value["width"], "/screen/width", 1, kMaxPixels);
    }
    if (value.contains("height")) {
        project.screenHeight = doc.ReadInt32(value["height"], "/screen/height", 1, kMaxPixels);
    }
    if (value.contains("fullScreen")) {
        project.fullScreen = doc.ReadBool(value["fullScreen"], "/screen/fullScreen");
    }
    if (value.contains("resolutions")) {
        const Json& list = value["resolutions"];
        doc.RequireArray(list, "/screen/resolutions", "resolutions");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = JsonPointerChild("/screen/resolutions", i);
            // The shape is checked before elements 0 and 1 are indexed. [1920, 1080] becomes the
            // pair (1920, 1080); [1920] and "1920x1080" are refused.
            if (!list[i].is_array() || list[i].size() != 2) {
                doc.Fail(at, "expected a resolution [width, height], found " + DescribeJson(list[i]));
            }
            project.resolutions.emplace_back(
                doc.ReadInt32(list[i][0], JsonPointerChild(at, 0), 1, kMaxPixels),
                doc.ReadInt32(list[i][1], JsonPointerChild(at, 1), 1, kMaxPixels));
        }
    }
}

void ReadPhysics(const ContentDocument& doc, const Json& value, ProjectFile& project) {
    doc.RequireObject(value, "/physics", "the physics settings");
    doc.CheckKeys(value, "/physics", {"queriesHitTriggers", "queriesStartInColliders"});
    if (value.contains("queriesHitTriggers")) {
        project.queriesHitTriggers = doc.ReadBool(value["queriesHitTriggers"], "/physics/queriesHitTriggers");
    }
    if (value.contains("queriesStartInColliders")) {
        project.queriesStartInColliders =
            doc.ReadBool(value["queriesStartInColliders"], "/physics/queriesStartInColliders");
    }
}

// List order matters beyond the first entry: FindScene returns the position in this list, and
// SceneManager uses it as the build index. Checking files here reports a missing scene while the
// project is read instead of when the scene is loaded.
void ReadScenes(const ContentDocument& doc, const Json& value, const std::string& contentRoot,
                ProjectFile& project) {
    project.scenes = ReadNames(doc, value, "/scenes", "scene names");
    if (project.scenes.empty()) {
        doc.Fail("/scenes", "no scene is listed (the first one starts)");
    }
    for (size_t i = 0; i < project.scenes.size(); ++i) {
        const std::string& name = project.scenes[i];
        const std::string at = JsonPointerChild("/scenes", i);
        // Runs before the path is built, so a name such as '../x' never reaches the file lookup.
        if (!IsPlainName(name)) {
            doc.Fail(at, "'" + name + "' is not a scene file stem");
        }
        const std::string path = ProjectFile::ScenePath(name);
        if (!File::Exists(contentRoot + "/" + path)) {
            doc.Fail(at, "no scene file '" + path + "'");
        }
    }
}

// Each entry is an object with the single key 'asset'. Unlike scene names, paths may contain
// folders, so they go through AssetDatabase::IsValidPath instead of IsPlainName, and the same path
// listed twice is kept twice.
void ReadBanks(const ContentDocument& doc, const Json& value, const std::string& contentRoot,
               ProjectFile& project) {
    doc.RequireArray(value, "/banks", "bank references");
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string at = JsonPointerChild("/banks", i);
        doc.RequireObject(value[i], at, "a bank reference ({\"asset\": path})");
        doc.CheckKeys(value[i], at, {"asset"});
        doc.RequireKey(value[i], at, "asset");
        const std::string path = doc.ReadString(value[i]["asset"], JsonPointerChild(at, "asset"));
        if (!AssetDatabase::IsValidPath(path)) {
            doc.Fail(JsonPointerChild(at, "asset"),
                     "'" + path + "' is not a relative path under the content folder");
        }
        if (!File::Exists(contentRoot + "/" + path)) {
            doc.Fail(JsonPointerChild(at, "asset"), "no file '" + path + "' in the content folder");
        }
        project.banks.push_back(path);
    }
}

}  // namespace

ProjectFile ProjectFile::Read(const std::string& contentRoot) {
    return Parse(ContentDocument::Read(contentRoot + "/" + kFileName, kFileName), contentRoot);
}

// Works on a local ProjectFile and returns it only when every section present has passed.
// 'product' and 'scenes' are required; the sections tested with contains are optional and keep
// their member defaults when absent. The document's format is checked first, since the key list
// below belongs to that kind and version.
ProjectFile ProjectFile::Parse(const ContentDocument& doc, const std::string& contentRoot) {
    doc.CheckFormat(kFormatKind, kFormatVersion);
    const Json& root = doc.get_root();
    // A key outside this list is a fault, so a new top-level setting has to be added here as well
    // as read below.
    doc.CheckKeys(root, "",
                  {"format", "product", "fixedTimestep", "scenes", "banks", "tags", "layers",
                   "ignoreCollisions", "sortingLayers", "executionOrder", "input", "screen", "physics"});
    doc.RequireKey(root, "", "product");
    doc.RequireKey(root, "", "scenes");
    ProjectFile project;
    project.product = doc.ReadName(root["product"], "/product");
    if (!IsPlainName(project.product)) {
        doc.Fail("/product", "the product names the data folder: no slashes, not '.' or '..'");
    }
    if (root.contains("fixedTimestep")) {
        const double step = doc.ReadNumber(root["fixedTimestep"], "/fixedTimestep");
        // The negated form also refuses NaN. 0.02 passes; 0 and 1.5 do not.
        if (!(step >= 1e-6 && step <= 1.0)) {
            doc.Fail("/fixedTimestep", "the fixed step must be from 0.000001 to 1 second");
        }
        project.fixedTimestep = static_cast<float>(step);
    }
    ReadScenes(doc, root["scenes"], contentRoot, project);
    if (root.contains("banks")) {
        ReadBanks(doc, root["banks"], contentRoot, project);
    }
    if (root.contains("tags")) {
        project.tags = ReadNames(doc, root["tags"], "/tags", "tag names");
        for (size_t i = 0; i < project.tags.size(); ++i) {
            const std::string& tag = project.tags[i];
            if (tag == ProjectSettings::kUntaggedTag || tag == ProjectSettings::kMainCameraTag) {
                doc.Fail(JsonPointerChild("/tags", i), "'" + tag + "' is a built-in tag");
            }
        }
    }
    // Must come before 'ignoreCollisions', whose layer names are resolved against project.layers;
    // in the other order a pair naming a user layer would fail as unknown.
    if (root.contains("layers")) {
        ReadLayers(doc, root["layers"], project);
    }
    if (root.contains("ignoreCollisions")) {
        const Json& pairs = root["ignoreCollisions"];
        doc.RequireArray(pairs, "/ignoreCollisions", "layer pairs");
        for (size_t i = 0; i < pairs.size(); ++i) {
            const std::string at = JsonPointerChild("/ignoreCollisions", i);
            if (!pairs[i].is_array() || pairs[i].size() != 2) {
                doc.Fail(at, "expected a pair of layer names, found " + DescribeJson(pairs[i]));
            }
            // Names are turned into numbers here, so Apply needs no lookup: with {"8": "Enemy"} in
            // 'layers', the pair ["Enemy", "Enemy"] is stored as (8, 8), which is a layer paired
            // with itself.
            project.ignoreCollisions.emplace_back(
                ReadLayerName(doc, pairs[i][0], JsonPointerChild(at, 0), project),
                ReadLayerName(doc, pairs[i][1], JsonPointerChild(at, 1), project));
        }
    }
    if (root.contains("sortingLayers")) {
        project.sortingLayers =
            ReadNames(doc, root["sortingLayers"], "/sortingLayers", "sorting layer names");
    }
    if (root.contains("executionOrder")) {
        project.executionOrder = ReadNames(doc, root["executionOrder"], "/executionOrder", "class names");
    }
    if (root.contains("input")) {
        ReadInput(doc, root["input"], project);
    }
    if (root.contains("screen")) {
        ReadScreen(doc, root["screen"], project);
    }
    if (root.contains("physics")) {
        ReadPhysics(doc, root["physics"], project);
    }
    return project;
}

// Replaces the former project's settings instead of merging with them. The values are used as they
// stand; nothing is validated again in this method.
void ProjectFile::Apply(const std::string& contentRoot) const {
    // Clears the old settings first: SetLayerName and IgnoreLayerCollision are called just for the
    // entries this project lists, so names and pairs of an earlier project would otherwise remain.
    ProjectSettings::Reset();
    ProjectSettings::set_tags(tags);
    for (const auto& [layer, name] : layers) {
        ProjectSettings::SetLayerName(layer, name);
    }
    for (const auto& [a, b] : ignoreCollisions) {
        ProjectSettings::IgnoreLayerCollision(a, b, true);
    }
    ProjectSettings::set_queriesHitTriggers(queriesHitTriggers);
    ProjectSettings::set_queriesStartInColliders(queriesStartInColliders);
    ProjectSettings::set_executionOrder(executionOrder);
    Time::set_fixedDeltaTime(fixedTimestep);
    Application::set_productName(product);
    std::vector<Resolution> offered;
    for (const auto& [width, height] : resolutions) {
        offered.push_back(Resolution{width, height, 0});
    }
    Screen::set_resolutions(std::move(offered));
    Screen::SetDrawingArea(screenWidth, screenHeight, fullScreen);
    Input::Configure(input);
    AssetDatabase::set_contentRoot(contentRoot);
    // A copy, so the applied object may be destroyed afterwards. LoadSceneAsync looks scenes up in
    // this copy, which makes an Apply necessary before a scene can be loaded by name.
    Current() = *this;
}

const ProjectFile& ProjectFile::get_current() {
    return Current();
}

int32_t ProjectFile::FindScene(const std::string& name) const {
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// ReadScenes tests for this path and the scene loader reads it, so both follow a change of the
// layout made here. The name is inserted unchecked.
std::string ProjectFile::ScenePath(const std::string& name) {
    return "scenes/" + name + ".scene.json";
}

// Empties the stored project alone; the settings Apply pushed to ProjectSettings, Time, Screen and
// the others stay. With no scenes listed, FindScene on the current project then gives -1.
void ProjectFile::Reset() {
    Current() = ProjectFile();
}

}  // namespace engine
