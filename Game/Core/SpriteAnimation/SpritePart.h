#pragma once
// One part of a sprite animation: the game object that shows one image layer of the
// clip. The part's own transform takes the layer's position and rotation; its sprite
// object (a child) is offset by minus the anchor point and carries the toolkit sprite
// and its renderer; the layer index sets the sprite object's depth. Child layers hang
// under the part's follow node, which tracks the sprite object's offset.
// Source coordinates are pixels with y down; parts divide by the pixels per unit and
// negate y.

#include <cstdint>
#include <span>
#include <string>

#include "Game/Core/SpriteAnimation/SpriteAnimationAsset.h"
#include "Game/Toolkits/SpriteRenderer/SpriteRenderer.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
class SpritePart : public NuvroEngine::NovaBehaviour
{
public:
    using Collections = std::span<const Sprite2D::SpriteCollection* const>;

    void ctor() { Visible = true; }

    // Takes the asset, layer and scale; with rename, the game object takes the layer's
    // sprite name. The extra arguments are the subclass's (the toolkit's collection).
    virtual void Init(ScriptRuntime::Ref<SpriteAnimationAsset> asset, SpriteLayerData* layer, int32_t pixelsPerUnit, bool rename,
                      Collections extra);
    // Applies only what changed since the previous key.
    virtual void ApplyFrameChanges(int32_t frame) = 0;
    // Applies the layer's whole key of the frame.
    virtual void ApplyFrame(int32_t frame) = 0;
    virtual void SetColor(NuvroEngine::Color color) = 0;
    virtual void SetSortingLayer(const std::string& name) = 0;
    virtual void SetSortingOrder(int32_t order) = 0;
    virtual void SetFlip(bool flip) = 0;

    // Forgets the asset and layer and gives the object the unused part's name.
    void Reset();
    // Hangs the child part under this part's follow node (made on first use), keeping
    // the child's world position.
    void AttachChild(SpritePart* child);
    // Nothing for a layer that keeps its own material.
    void SetMaterial(ScriptRuntime::Ref<NuvroEngine::Material> material);
    NuvroEngine::Material* Material();

    SpriteLayerData* Layer() const { return CachedLayer; }
    // The part's own transform, held by CachedTransform (poses use it for every part on
    // every frame, so it is handed out without counting a reference).
    NuvroEngine::Transform* Transform();
    // The sprite object's drawing; the first use switches the sprite object on.
    Game::Toolkits::SpriteRenderer& Renderer();
    ScriptRuntime::Ref<NuvroEngine::Transform> FollowNode() const { return m_FollowNode; }
    ScriptRuntime::Ref<SpriteAnimationAsset> Asset() const { return m_Asset; }

    static constexpr const char* kFollowNodeName = "FollowNode";
    static constexpr const char* kUnusedPartName = "Part";

    int32_t Index;
    ScriptRuntime::Ref<NuvroEngine::Transform> SpriteTransform;
    ScriptRuntime::Ref<SpriteAnimationAsset> m_Asset;
    int32_t PixelsPerUnit;
    ScriptRuntime::Ref<NuvroEngine::Transform> CachedTransform;
    bool Visible;
    ScriptRuntime::Ref<NuvroEngine::Material> CachedMaterial;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_FollowNode;
    SpriteLayerData* CachedLayer = nullptr;
    // The toolkit sprite and renderer of the sprite object.
    Game::Toolkits::SpriteRenderer m_SpriteRenderer;
    bool m_RendererFetched = false;
};

// A part that draws through the 2D toolkit's sprite.
class ToolkitSpritePart : public SpritePart
{
public:
    void ctor();

    // With rename and a collection, the sprite takes the layer's sprite by name; a name
    // the collection lacks (the toolkit logs it) switches the renderer off.
    void Init(ScriptRuntime::Ref<SpriteAnimationAsset> asset, SpriteLayerData* layer, int32_t pixelsPerUnit, bool rename, Collections extra) override;
    void ApplyFrameChanges(int32_t frame) override;
    void ApplyFrame(int32_t frame) override;
    void SetColor(NuvroEngine::Color color) override;
    void SetSortingLayer(const std::string& name) override;
    void SetSortingOrder(int32_t order) override;
    void SetFlip(bool flip) override { DepthSign = flip ? -1.0f : 1.0f; }

    Sprite2D::Sprite& ToolkitSprite() { return m_SpriteRenderer.Sprite(); }
    // Whether the last sprite asked of the collection was missing: the renderer then
    // stays off, so the part never shows the sprite it had before.
    bool SpriteMissing() const { return m_SpriteMissing; }

    // A part from the part prefab of the resources, or null when it does not load as one.
    static ScriptRuntime::Ref<ToolkitSpritePart> Create();
    static constexpr const char* kPartPrefabPath = "SpriteAnimation/SpritePart";

    NuvroEngine::Vector3 BaseScale;
    float ScaleNudge;
    float DepthSign;
    bool m_SpriteMissing;

private:
    void ApplyPosition(const SpriteKeyFrame& key);
    void ApplyAnchor(const SpriteKeyFrame& key, const SpriteLayerData& layer);
    void ApplyScale(const SpriteKeyFrame& key);
    void ApplyRotation(const SpriteKeyFrame& key);
    void ApplyOpacity(const SpriteKeyFrame& key);
};
} // namespace Game::Core
