// Registration of the UI module.
#include "engine/ui/UiTypes.h"

#include "engine/object/FieldPath.h"
#include "engine/object/Reflector.h"
#include "engine/object/TypeRegistry.h"
#include "engine/render/CameraDrawSource.h"
#include "engine/scene/PoseFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using Json = PoseFormat::Json;

// Registers the UI's types and gives the pose format its "rect" entry, the functions that read,
// write, reset and copy a RectTransform. Writing leaves out values equal to the standard ones, and
// reading leaves a property alone when its key is absent, so a written pose comes back whole only
// on a transform that holds the standard values. The functions cast without checking and depend on
// the entry's transform type to be given the right kind. Registration also adds the canvases as a
// source of camera draw items.
template <typename V>
V ReadKey(const Json& value, const std::string& pointer, const char* key, const JsonFieldReader& fields) {
    V read{};
    fields.ReadValue(FieldTypeOf<V>(), &read, value[key], JsonPointerChild(pointer, key));
    return read;
}

// Applies each key that is present through the RectTransform's setters. CheckKeys gets the full
// list of keys, so a new property must be added there as well as below and in WriteRect.
void ReadRect(Transform& transform, const Json& value, const std::string& pointer,
              const ContentDocument& document, JsonFieldReader& fields) {
    document.CheckKeys(
        value, pointer,
        {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "rotation", "scale"});
    auto& rect = static_cast<RectTransform&>(transform);
    if (value.contains("anchorMin")) {
        rect.set_anchorMin(ReadKey<Vector2>(value, pointer, "anchorMin", fields));
    }
    if (value.contains("anchorMax")) {
        rect.set_anchorMax(ReadKey<Vector2>(value, pointer, "anchorMax", fields));
    }
    if (value.contains("pivot")) {
        rect.set_pivot(ReadKey<Vector2>(value, pointer, "pivot", fields));
    }
    if (value.contains("sizeDelta")) {
        rect.set_sizeDelta(ReadKey<Vector2>(value, pointer, "sizeDelta", fields));
    }
    if (value.contains("anchoredPosition")) {
        const Json& position = value["anchoredPosition"];
        // The array's length picks the form: [10, 20, 5] sets z as well, while [10, 20] sets x and
        // y only. Values of any other shape take the Vector2 path.
        if (position.is_array() && position.size() == 3) {
            rect.set_anchoredPosition3D(ReadKey<Vector3>(value, pointer, "anchoredPosition", fields));
        } else {
            rect.set_anchoredPosition(ReadKey<Vector2>(value, pointer, "anchoredPosition", fields));
        }
    }
    if (value.contains("rotation")) {
        rect.set_localRotation(ReadKey<Quaternion>(value, pointer, "rotation", fields));
    }
    if (value.contains("scale")) {
        rect.set_localScale(ReadKey<Vector3>(value, pointer, "scale", fields));
    }
}

// Compares and writes through the same field type, so a value is judged by the type it would be
// stored as. An equal value adds no key at all.
template <typename V>
void WriteIfChanged(Json& out, const char* key, const V& value, const V& standard,
                    const JsonFieldWriter& fields) {
    if (!FieldValuesEqual(FieldTypeOf<V>(), &value, &standard)) {
        out[key] = fields.WriteValue(FieldTypeOf<V>(), &value);
    }
}

Json WriteRect(const Transform& transform, const JsonFieldWriter& fields) {
    const auto& rect = static_cast<const RectTransform&>(transform);
    // A fresh RectTransform supplies the standard anchors, pivot and size, so these follow the
    // class if its defaults change. Position, rotation and scale are compared with constants
    // instead.
    const RectTransform defaults;
    Json out = Json::object();
    WriteIfChanged(out, "anchorMin", rect.get_anchorMin(), defaults.get_anchorMin(), fields);
    WriteIfChanged(out, "anchorMax", rect.get_anchorMax(), defaults.get_anchorMax(), fields);
    WriteIfChanged(out, "pivot", rect.get_pivot(), defaults.get_pivot(), fields);
    WriteIfChanged(out, "sizeDelta", rect.get_sizeDelta(), defaults.get_sizeDelta(), fields);
    const Vector3 position = rect.get_anchoredPosition3D();
    // Three numbers are written only when z is not zero: (10, 20, 0) becomes [10, 20] and (10, 20,
    // 5) becomes [10, 20, 5], the two forms ReadRect tells apart by length.
    if (position.z != 0.0f) {
        WriteIfChanged(out, "anchoredPosition", position, Vector3::zero, fields);
    } else {
        WriteIfChanged(out, "anchoredPosition", rect.get_anchoredPosition(), Vector2::zero, fields);
    }
    WriteIfChanged(out, "rotation", rect.get_localRotation(), Quaternion::identity, fields);
    WriteIfChanged(out, "scale", rect.get_localScale(), Vector3::one, fields);
    return out;
}

// Copies the anchors, pivot, size and position, the last in its 3D form so that z is carried over.
// Rotation and scale are not set here.
void CopyRect(const Transform& from, Transform& to) {
    const auto& source = static_cast<const RectTransform&>(from);
    auto& target = static_cast<RectTransform&>(to);
    target.set_anchorMin(source.get_anchorMin());
    target.set_anchorMax(source.get_anchorMax());
    target.set_pivot(source.get_pivot());
    target.set_sizeDelta(source.get_sizeDelta());
    target.set_anchoredPosition3D(source.get_anchoredPosition3D());
}

}  // namespace

void RegisterUiTypes() {
    TypeRegistry::Register<RectTransform>();
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<CanvasScaler>();
    TypeRegistry::Register<CanvasRenderer>();
    TypeRegistry::Register<CanvasGroup>();
    TypeRegistry::Register<Mask>();
    TypeRegistry::Register<Graphic>();
    TypeRegistry::Register<Image>();
    TypeRegistry::Register<RawImage>();
    TypeRegistry::Register<Text>();
    TypeRegistry::Register<Selectable>();
    TypeRegistry::Register<Button>();
    TypeRegistry::Register<Slider>();
    TypeRegistry::Register<InputField>();
    TypeRegistry::Register<ScrollRect>();
    TypeRegistry::Register<EventSystem>();
    PoseFormat rect;
    rect.key = "rect";
    // The casts in the four functions below rest on this type: they must only be handed
    // RectTransforms.
    rect.transformType = &RectTransform::StaticType();
    rect.read = &ReadRect;
    rect.write = &WriteRect;
    rect.reset = [](Transform& transform) { static_cast<RectTransform&>(transform).ResetLayout(); };
    rect.copy = &CopyRect;
    // `rect` is moved from here and must not be used afterwards.
    PoseFormats::Register(std::move(rect));
    CameraDrawSources::Register("engine.ui.canvases", &Canvas::CollectCameraItems);
}

}  // namespace engine
