// A camera's render: clear, collect, sort, draw, the image-effect chain and the render callbacks.
#include <algorithm>
#include <map>
#include <vector>

#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Scene.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraDrawSource.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GL.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialView.h"
#include "engine/render/Mesh.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Skybox.h"
#include "engine/render/SortingLayer.h"

namespace engine {
namespace {

// Renders one camera. Render picks the target and the behaviours that may filter the image,
// RenderInto clears and puts DrawScene between the pre and post callbacks, and DrawScene sorts
// renderers, queued meshes and external items into one list and draws it. With effects, the scene
// goes to a temporary texture that is handed from effect to effect and blitted to the target at
// the end. Callbacks can destroy or disable objects, so handles are tested again before use.
constexpr int32_t kSortedQueueStart = 2500;

// One thing to draw and its sort keys.
struct DrawItem {
    int32_t queue = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    float depth = 0.0f;
    int32_t instanceId = 0;
    Renderer* renderer = nullptr;
    const Graphics::QueuedMesh* queued = nullptr;
    const CameraDrawItem* external = nullptr;
};

// Queue decides first. From 2500 up, sorting layer and order come next, then the farther item: in
// queue 3000 depth 9 draws before depth 4. Below 2500 layer and order are ignored and the nearer
// item goes first, so in queue 2000 depth 4 draws before depth 9. The instance id breaks ties.
bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) {
        return a.queue < b.queue;
    }
    if (a.queue >= kSortedQueueStart) {
        if (a.sortingLayer != b.sortingLayer) {
            return a.sortingLayer < b.sortingLayer;
        }
        if (a.sortingOrder != b.sortingOrder) {
            return a.sortingOrder < b.sortingOrder;
        }
        if (a.depth != b.depth) {
            return a.depth > b.depth;
        }
    } else if (a.depth != b.depth) {
        return a.depth < b.depth;
    }
    return a.instanceId < b.instanceId;
}

// Layer 5 tests bit 1 << 5 = 32, so mask 33 holds layers 0 and 5. The unsigned casts and the & 31
// keep the shift defined for any layer number; 32 wraps to bit 0.
bool InMask(int32_t mask, int32_t layer) {
    return (static_cast<uint32_t>(mask) & (1u << (static_cast<uint32_t>(layer) & 31u))) != 0;
}

// The enabled script behaviours of `object`, in component order.
std::vector<Ref<MonoBehaviour>> LiveBehaviours(GameObject& object) {
    std::vector<Ref<MonoBehaviour>> found;
    for (Ref<MonoBehaviour>& behaviour : object.GetComponents<MonoBehaviour>()) {
        if (behaviour->get_isActiveAndEnabled()) {
            found.push_back(std::move(behaviour));
        }
    }
    return found;
}

// Classes known not to take part in the image chain.
std::map<const TypeInfo*, bool>& ImageEffectClasses() {
    // Holds both answers: true if the class took part in its last call, false if not. A class with
    // no entry has not been tried yet.
    static std::map<const TypeInfo*, bool> classes;
    return classes;
}

void Clear(const Camera& camera, RenderSurface& target, Skybox* skybox) {
    switch (camera.get_clearFlags()) {
        case CameraClearFlags::Skybox: {
            Material* sky = skybox != nullptr && skybox->get_isActiveAndEnabled()
                                ? skybox->get_material().Get()
                                : nullptr;
            // Held in a local so that def can point into it for the rest of this case. It also
            // serves a sky material that has no shader.
            Ref<Shader> fallback = Shader::Find(BuiltinShaders::kColorSky);
            const ShaderDef* def = sky != nullptr && sky->get_shader() ? &sky->get_shader()->get_definition()
                                                                       : &fallback->get_definition();
            target.Clear(Color32(0, 0, 0, 0));
            if (sky != nullptr) {
                RenderContext context;
                context.globalKeywords = &Shader::get_globalKeywords();
                context.targetWidth = target.get_width();
                context.targetHeight = target.get_height();
                const MaterialView view(*sky, nullptr, nullptr);
                // Only the first pass is drawn; a shader without passes leaves the zero colour
                // cleared above.
                if (!def->passes.empty()) {
                    Rasterizer::DrawFullTarget(target, def->passes.front(), view, context);
                }
            } else {
                // The fallback shader must declare at least one property, as the default value of
                // its first one is the sky colour.
                const Vector4& tint = def->properties.front().defaultValue;
                target.Clear(Color32(Color(tint.x, tint.y, tint.z, tint.w)));
            }
            target.ClearDepth();
            break;
        }
        case CameraClearFlags::SolidColor:
            target.Clear(Color32(camera.get_backgroundColor()));
            target.ClearDepth();
            break;
        case CameraClearFlags::Depth:
            target.ClearDepth();
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

}  // namespace

void Camera::Render() {
    // A nested call, such as one from this camera's own callbacks, returns without drawing.
    if (rendering_) {
        return;
    }
    rendering_ = true;
    // Resets the flag on each way out, exceptions included; otherwise the camera would never
    // render again.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{rendering_};
    // Holding a reference keeps the texture alive, and the target the same, even if a callback
    // assigns another one during the render.
    const Ref<RenderTexture> target = targetTexture_;
    RenderSurface& surface = target ? target->GetSurface() : BackBuffer::GetSurface();

    std::vector<Ref<MonoBehaviour>> effects;
    for (Ref<MonoBehaviour>& behaviour : LiveBehaviours(*get_gameObject())) {
        const auto known = ImageEffectClasses().find(&behaviour->GetType());
        // Untried classes are let in, since only calling them shows whether they take part.
        if (known == ImageEffectClasses().end() || known->second) {
            effects.push_back(std::move(behaviour));
        }
    }
    if (effects.empty()) {
        RenderInto(surface);
        return;
    }
    Ref<RenderTexture> source = RenderTexture::GetTemporary(surface.get_width(), surface.get_height(), 24);
    // These flags keep the old colours, so the temporary has to start from the target's content;
    // the final blit would otherwise replace it with an image that lacks it.
    if (clearFlags_ == CameraClearFlags::Nothing || clearFlags_ == CameraClearFlags::Depth) {
        source->GetSurface() = surface.Clone();
    }
    RenderInto(source->GetSurface());
    for (const Ref<MonoBehaviour>& handle : effects) {
        MonoBehaviour* effect = handle.Get();
        // The scene draw or an earlier effect may have destroyed or disabled this one.
        if (effect == nullptr || !effect->get_isActiveAndEnabled()) {
            continue;
        }
        Ref<RenderTexture> destination =
            RenderTexture::GetTemporary(surface.get_width(), surface.get_height(), 0);
        // The flag is shared by all behaviours, so it must be false before each call. If it is
        // still false afterwards, the class counts as taking part.
        MonoBehaviour::renderImageNotOverridden = false;
        CallGuarded(*effect, "OnRenderImage", [&] { effect->OnRenderImage(source, destination); });
        const bool takesPart = !MonoBehaviour::renderImageNotOverridden;
        // Remembered by class: later renders leave a class marked false out of effects, and with
        // no candidates left they draw straight into the target.
        ImageEffectClasses()[&effect->GetType()] = takesPart;
        if (!takesPart) {
            RenderTexture::ReleaseTemporary(destination);
            continue;
        }
        // Released only after the effect has read it. With effects A and B, A turns the scene into
        // T1, B turns T1 into T2, and T2 is blitted.
        RenderTexture::ReleaseTemporary(source);
        source = destination;
    }
    // target is null here when the camera draws to the back buffer.
    Graphics::Blit(source, target);
    RenderTexture::ReleaseTemporary(source);
}

void Camera::RenderInto(RenderSurface& target) {
    // Clearing comes before OnPreRender, so whatever a callback draws into the target is not
    // wiped.
    Clear(*this, target, GetComponent<Skybox>().Get());
    for (const Ref<MonoBehaviour>& handle : LiveBehaviours(*get_gameObject())) {
        if (MonoBehaviour* behaviour = handle.Get();
            behaviour != nullptr && behaviour->get_isActiveAndEnabled()) {
            CallGuarded(*behaviour, "OnPreRender", [&] { behaviour->OnPreRender(); });
        }
    }
    DrawScene(target);
    // Collected anew, because the earlier callbacks and the draw may have added, removed or
    // switched behaviours.
    for (const Ref<MonoBehaviour>& handle : LiveBehaviours(*get_gameObject())) {
        if (MonoBehaviour* behaviour = handle.Get();
            behaviour != nullptr && behaviour->get_isActiveAndEnabled()) {
            CallGuarded(*behaviour, "OnPostRender", [&] { behaviour->OnPostRender(); });
        }
    }
}

void Camera::DrawScene(RenderSurface& target) {
    const Matrix4x4 view = get_worldToCameraMatrix();
    const Matrix4x4 viewProjection = get_projectionMatrix() * view;
    const int32_t mask = cullingMask_.value;

    std::vector<Ref<Renderer>> renderers;
    std::vector<Scene> scenes = SceneList::get_loadedScenes();
    scenes.push_back(SceneList::get_dontDestroyOnLoadScene());
    for (const Scene& scene : scenes) {
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            for (Ref<Renderer>& renderer : root->GetComponentsInChildren<Renderer>(false)) {
                if (renderer->get_enabled() && InMask(mask, renderer->get_gameObject()->get_layer())) {
                    renderers.push_back(std::move(renderer));
                }
            }
        }
    }
    // Runs before any sort key is read, so that a callback may still move its object or change its
    // material for this render. An object with two renderers is called twice.
    for (const Ref<Renderer>& handle : renderers) {
        Renderer* renderer = handle.Get();
        if (renderer == nullptr) {
            continue;
        }
        for (const Ref<MonoBehaviour>& behaviour : LiveBehaviours(*renderer->get_gameObject())) {
            if (MonoBehaviour* b = behaviour.Get(); b != nullptr && b->get_isActiveAndEnabled()) {
                CallGuarded(*b, "OnWillRenderObject", [&] { b->OnWillRenderObject(); });
            }
        }
    }

    std::vector<DrawItem> items;
    for (const Ref<Renderer>& handle : renderers) {
        Renderer* renderer = handle.Get();
        // Second test, for renderers that a callback destroyed or switched off after they were
        // collected.
        if (renderer == nullptr || !renderer->get_isActiveAndEnabled()) {
            continue;
        }
        const Ref<Material> material = renderer->get_sharedMaterial();
        DrawItem item;
        item.queue = material ? material->get_renderQueue() : 2000;
        item.sortingLayer = renderer->get_sortingLayerID();
        item.sortingOrder = renderer->get_sortingOrder();
        // The camera looks along negative z in view space, so the sign is turned to make depth
        // grow with distance: z = -7 gives depth 7.
        item.depth = -view.MultiplyPoint3x4(renderer->get_bounds().get_center()).z;
        item.instanceId = renderer->GetInstanceID();
        item.renderer = renderer;
        items.push_back(item);
    }
    const Ref<Camera> self(this);
    for (const Graphics::QueuedMesh& queued : Graphics::GetQueuedMeshes()) {
        // A mesh queued for one camera is drawn by that camera alone, whatever its layer; one
        // queued without a camera goes by the mask.
        if ((queued.camera && queued.camera != self) || (!queued.camera && !InMask(mask, queued.layer)) ||
            !queued.material || !queued.mesh) {
            continue;
        }
        DrawItem item;
        item.queue = queued.material->get_renderQueue();
        item.sortingLayer = SortingLayer::NameToIndex(SortingLayer::kDefaultName);
        // m03, m13 and m23 are the matrix's translation, so depth is measured at the mesh's origin
        // and not at the centre of its bounds.
        item.depth =
            -view.MultiplyPoint3x4(Vector3(queued.matrix.m03, queued.matrix.m13, queued.matrix.m23)).z;
        item.instanceId = queued.mesh->GetInstanceID();
        item.queued = &queued;
        items.push_back(item);
    }
    // Filled before the loop takes addresses, as growth would move its elements, and kept alive
    // until the items are drawn.
    std::vector<CameraDrawItem> externals;
    CameraDrawSources::Collect(*this, externals);
    for (const CameraDrawItem& external : externals) {
        DrawItem item;
        item.queue = external.queue;
        item.sortingLayer = external.sortingLayer;
        item.sortingOrder = external.sortingOrder;
        item.depth = external.depth;
        item.instanceId = external.instanceId;
        item.external = &external;
        items.push_back(item);
    }
    // Stable, so full ties keep the order of collection. Two queued draws of one mesh share an
    // instance id and can tie this way.
    std::stable_sort(items.begin(), items.end(), DrawsBefore);

    DrawContext draw(target, viewProjection, GL::get_invertCulling());
    if (replacementShader_) {
        draw.SetReplacement(replacementShader_.Get(), replacementTag_);
    }
    for (const DrawItem& item : items) {
        if (item.renderer != nullptr) {
            item.renderer->Render(draw);
            item.renderer->MarkDrawn();
            continue;
        }
        if (item.external != nullptr) {
            if (item.external->draw) {
                item.external->draw(draw);
                // Keeps a clip rectangle left set by this item from cutting the items after it.
                draw.ClearClipRect();
            }
            continue;
        }
        const Mesh& mesh = *item.queued->mesh;
        MeshData data;
        data.vertices = mesh.get_vertices();
        data.uv = mesh.get_uv();
        data.colors = mesh.get_colors();
        data.triangles = mesh.get_triangles();
        draw.DrawMesh(data, item.queued->matrix, *item.queued->material, nullptr, nullptr);
    }
    // Lines go over the finished scene but before OnPostRender and the image effects, so effects
    // change them too.
    if (Camera::get_main() == self) {
        DebugOverlay::Draw(target, viewProjection);
    }
}

}  // namespace engine
