/*
 * Puts the key frames of one sprite layer onto a game object. Init ties a part to its layer, then
 * ApplyFrame sets a whole frame or ApplyFrameChanges just what a key flags as changed. Position
 * and rotation go to the part's own transform, the anchor to the transform of the sprite below it,
 * and scale and colour to the sprite itself. Children hang on a follow node that copies the
 * anchor's offset. The end registers both classes and their fields with the script runtime.
 */
#include "Game/Core/SpriteAnimation/SpritePart.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/VectorMath.h"

namespace Game::Core
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The layer must not be null, since its index is read at once. The collections are not used at
// this level; the derived Init takes its sprite from them.
void SpritePart::Init(Ref<SpriteAnimationAsset> asset, SpriteLayerData* layer, int32_t pixelsPerUnit, bool rename, Collections)
{
    m_Asset = std::move(asset);
    CachedLayer = layer;
    PixelsPerUnit = pixelsPerUnit;
    Index = layer->Index;
    if (rename)
        gameObject()->set_name(System::String::New(layer->SpriteName()));
}

// Cuts the tie to asset and layer and gives the object the name for unused parts. Transform,
// material and follow node stay as they are.
void SpritePart::Reset()
{
    m_Asset = nullptr;
    CachedLayer = nullptr;
    Index = 0;
    gameObject()->set_name(System::String::New(kUnusedPartName));
}

NuvroEngine::Transform* SpritePart::Transform()
{
    if (CachedTransform.Get() == nullptr)
        CachedTransform = transform();
    return CachedTransform.Get();
}

Game::Toolkits::SpriteRenderer& SpritePart::Renderer()
{
    // Until a sprite transform is assigned nothing is marked as fetched, so a later call tries
    // again. The sprite's object is switched on once, on the first call that finds it.
    if (!m_RendererFetched && SpriteTransform.Get() != nullptr)
    {
        SpriteTransform->gameObject()->SetActive(true);
        m_RendererFetched = true;
    }
    return m_SpriteRenderer;
}

NuvroEngine::Material* SpritePart::Material()
{
    if (CachedMaterial.Get() == nullptr)
        CachedMaterial = Ref<NuvroEngine::Material>(Renderer().SharedMaterial());
    return CachedMaterial.Get();
}

void SpritePart::SetMaterial(Ref<NuvroEngine::Material> material)
{
    // A layer that keeps its material leaves both the cache and the renderer untouched.
    if (CachedLayer != nullptr && CachedLayer->KeepMaterial)
        return;
    // Copied before the next line moves the argument away.
    CachedMaterial = material;
    Renderer().SetMaterial(std::move(material));
}

void SpritePart::AttachChild(SpritePart* child)
{
    // Made for the first child and shared by later ones. It starts at the sprite's current offset,
    // so SpriteTransform must be set by then, and ApplyAnchor moves it afterwards.
    if (m_FollowNode.Get() == nullptr)
    {
        Ref<NuvroEngine::GameObject> node = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kFollowNodeName));
        Ref<NuvroEngine::Transform> nodeTransform = node->transform();
        nodeTransform->SetParent(Ref<NuvroEngine::Transform>(Transform()));
        nodeTransform->set_localPosition(SpriteTransform->localPosition());
        node->set_layer(gameObject()->layer());
        m_FollowNode = nodeTransform;
    }
    child->Transform()->set_parent(m_FollowNode);
}

void ToolkitSpritePart::ctor()
{
    SpritePart::ctor();
    // Added to each key's scale: x and y pass through unchanged, while z gains 1.
    BaseScale = Vector3{0, 0, 1};
    ScaleNudge = -0.1f;
    DepthSign = 1.0f;
    Visible = true;
}

void ToolkitSpritePart::Init(Ref<SpriteAnimationAsset> asset, SpriteLayerData* layer, int32_t pixelsPerUnit, bool rename, Collections extra)
{
    SpritePart::Init(std::move(asset), layer, pixelsPerUnit, rename, extra);
    // Without renaming or without collections no sprite is looked up, and m_SpriteMissing keeps
    // its value.
    if (!rename || extra.empty())
        return;
    // Remembered because the apply methods would otherwise enable the renderer again on a visible
    // key.
    m_SpriteMissing = !ToolkitSprite().SetSprite(extra[0], layer->SpriteName());
    if (m_SpriteMissing)
        Renderer().SetEnabled(false);
}

// The alpha given here lasts until the next ApplyOpacity, which replaces it with the key's.
void ToolkitSpritePart::SetColor(NuvroEngine::Color color)
{
    ToolkitSprite().SetColor(Sprite2D::Color{color.r, color.g, color.b, color.a});
}

void ToolkitSpritePart::SetSortingLayer(const std::string& name)
{
    Renderer().SetSortingLayerName(name);
}

void ToolkitSpritePart::SetSortingOrder(int32_t order)
{
    ToolkitSprite().SetSortingOrder(order);
}

void ToolkitSpritePart::ApplyPosition(const SpriteKeyFrame& key)
{
    // Pixels to units: at 100 pixels per unit an offset of 50 becomes 0.5. PixelsPerUnit has to be
    // set by Init first.
    Transform()->set_localPosition(key.FlippedPosition / static_cast<float>(PixelsPerUnit));
}

void ToolkitSpritePart::ApplyAnchor(const SpriteKeyFrame& key, const SpriteLayerData& layer)
{
    const Vector3 anchor = key.Anchor / static_cast<float>(PixelsPerUnit);
    // An anchor of 20, 40 at 100 pixels per unit on layer 3 with a depth sign of 1 gives -0.2,
    // 0.4, 0.003. The small z separates the layers in depth.
    const Vector3 spritePosition{-anchor.x, anchor.y, DepthSign * static_cast<float>(layer.Index) * 0.001f};
    SpriteTransform->set_localPosition(spritePosition);
    // Children follow the offset in x and y but not the layer's depth step.
    if (m_FollowNode.Get() != nullptr)
        m_FollowNode->set_localPosition(Vector3{spritePosition.x, spritePosition.y, 0});
}

void ToolkitSpritePart::ApplyScale(const SpriteKeyFrame& key)
{
    // For a key with z scale 1 the applied z is 2, then 1.9, then 2 again.
    const Vector3 scale = key.Scale + BaseScale;
    const Sprite2D::Vector3 current = ToolkitSprite().Scale();
    if (scale != Vector3{current.x, current.y, current.z})
        ToolkitSprite().SetScale(Sprite2D::Vector3{scale.x, scale.y, scale.z});
    // The z of the applied scale alternates by the nudge from one application to the next.
    BaseScale.z += ScaleNudge;
    // Turning the sign after each step keeps the base z between 1 and 0.9 instead of letting it
    // drift.
    ScaleNudge = -ScaleNudge;
}

void ToolkitSpritePart::ApplyRotation(const SpriteKeyFrame& key)
{
    // The angle changes sign, in keeping with the flipped y of the position.
    Transform()->set_localRotation(NuvroEngine::Quaternion::Euler(0, 0, -key.Rotation));
}

void ToolkitSpritePart::ApplyOpacity(const SpriteKeyFrame& key)
{
    // The current colour is read first so that a tint set through SetColor survives.
    Sprite2D::Color color = ToolkitSprite().GetColor();
    color.a = key.Opacity;
    ToolkitSprite().SetColor(color);
}

void ToolkitSpritePart::ApplyFrame(int32_t frame)
{
    SpriteLayerData* layer = Layer();
    // The end is exclusive: a layer from 2 to 4 shows on frames 2 and 3.
    if (frame < layer->FirstFrame || frame >= layer->EndFrame)
    {
        Renderer().SetEnabled(false);
        return;
    }
    const SpriteKeyFrame* key = layer->GetKey(frame);
    // A frame without a key leaves the part as it was last set.
    if (key == nullptr)
        return;
    ApplyPosition(*key);
    ApplyAnchor(*key, *layer);
    ApplyScale(*key);
    ApplyRotation(*key);
    ApplyOpacity(*key);
    Renderer().SetEnabled(Visible && key->Visible && !m_SpriteMissing);
}

// The flags compare a key with the one before it, so this suits a step forward by one frame. After
// a jump, changes flagged on the skipped keys would be missed, and ApplyFrame is the one to call.
void ToolkitSpritePart::ApplyFrameChanges(int32_t frame)
{
    SpriteLayerData* layer = Layer();
    if (frame < layer->FirstFrame || frame >= layer->EndFrame)
    {
        Renderer().SetEnabled(false);
        return;
    }
    const SpriteKeyFrame* key = layer->GetKey(frame);
    if (key == nullptr)
        return;
    if (key->PositionChanged)
        ApplyPosition(*key);
    if (key->AnchorChanged)
        ApplyAnchor(*key, *layer);
    if (key->ScaleChanged)
    {
        // Takes the same alternating z as ApplyScale, but sets the scale without comparing it to
        // the current one.
        const Vector3 scale = key->Scale + BaseScale;
        ToolkitSprite().SetScale(Sprite2D::Vector3{scale.x, scale.y, scale.z});
        BaseScale.z += ScaleNudge;
        ScaleNudge = -ScaleNudge;
    }
    if (key->RotationChanged)
        ApplyRotation(*key);
    if (key->OpacityChanged)
        ApplyOpacity(*key);
    if (key->VisibilityChanged)
        Renderer().SetEnabled(Visible && key->Visible && !m_SpriteMissing);
}

// Null when the prefab cannot be loaded or instantiated. The part returned has no layer yet, so
// Init has to come before a frame is applied.
Ref<ToolkitSpritePart> ToolkitSpritePart::Create()
{
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::AsCast<NuvroEngine::GameObject>(NuvroEngine::Resources::Load(System::String::New(kPartPrefabPath)).Get());
    if (prefab.Get() == nullptr)
        return nullptr;
    Ref<NuvroEngine::GameObject> part = NuvroEngine::Object::Instantiate(prefab);
    if (part.Get() == nullptr)
        return nullptr;
    return part->GetComponent<ToolkitSpritePart>();
}
} // namespace Game::Core

namespace
{
// The renderer is not registered as a field, so the material reference inside it is reported to
// the visitor here, by the address of its slot.
void TraverseSpritePart(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* part = static_cast<Game::Core::SpritePart*>(object);
    visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&part->m_SpriteRenderer.MaterialSlot()));
}
} // namespace

// The quoted names are those the runtime sees, and some differ from the member, as Asset does from
// m_Asset.
NUVRO_SCRIPT_CLASS(Game::Core::SpritePart, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpritePart")
{
    c.Traverse(&TraverseSpritePart);
    c.Field("Index", &Game::Core::SpritePart::Index);
    c.Field("SpriteTransform", &Game::Core::SpritePart::SpriteTransform);
    c.Field("Asset", &Game::Core::SpritePart::m_Asset);
    c.Field("PixelsPerUnit", &Game::Core::SpritePart::PixelsPerUnit);
    c.Field("CachedTransform", &Game::Core::SpritePart::CachedTransform);
    c.Field("Visible", &Game::Core::SpritePart::Visible);
    c.Field("CachedMaterial", &Game::Core::SpritePart::CachedMaterial);
    c.Field("FollowNode", &Game::Core::SpritePart::m_FollowNode);
    c.Method("ctor", &Game::Core::SpritePart::ctor);
}

// Names SpritePart as the base, so just the fields added by this class are listed.
NUVRO_SCRIPT_CLASS(Game::Core::ToolkitSpritePart, Game::Core::SpritePart, "Game.Core.dll", "Game.Core", "ToolkitSpritePart")
{
    c.Field("BaseScale", &Game::Core::ToolkitSpritePart::BaseScale);
    c.Field("ScaleNudge", &Game::Core::ToolkitSpritePart::ScaleNudge);
    c.Field("DepthSign", &Game::Core::ToolkitSpritePart::DepthSign);
    c.Method("ctor", &Game::Core::ToolkitSpritePart::ctor);
}
