// The parts side of the sprite animation component: building, reusing, caching and
// tearing down the part hierarchy, the pose application, and the appearance handed to
// every part (colour, tint material, sorting, mirroring, visibility, pivot).

#include <algorithm>
#include <string>

#include "Game/Core/SpriteAnimation/SpriteAnimationState.h"
#include "Game/Toolkits/SpriteRenderer/SpriteRenderer.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Asks for the keys the parts are about to read of the frame. The keys of many clips do
// not stay in the caches from one frame to the next, and one part after another would
// wait for each in turn; asked for together, the reads overlap.
template <typename Parts>
void PrefetchFrameKeys(const Parts& parts, size_t count, int32_t frame)
{
    for (size_t i = 0; i < count; ++i)
    {
        const SpriteLayerData* layer = parts[i]->Layer();
        // Only keys that exist are asked for, since the pointer sum must stay inside the key list;
        // layers with fewer keys than the frame number are passed over.
        if (layer != nullptr && frame >= 0 && frame < layer->KeyCount())
            __builtin_prefetch(layer->Keys.data() + frame);
    }
}

constexpr const char* kUnknownLayerKindError = "Sprite animation layer kind not supported: ";
constexpr const char* kMissingPartWarning = "Sprite animation has no part for layer index ";
constexpr const char* kNoTintError = "Sprite animation cannot tint: its material has no colour";

std::string LayerKindName(SpriteLayerKind kind)
{
    switch (kind)
    {
    case SpriteLayerKind::Composition:
        return "Composition";
    case SpriteLayerKind::Image:
        return "Image";
    }
    // A number outside the enum is returned as digits, so the error log can still tell which kind
    // it was.
    return std::to_string(static_cast<int32_t>(kind));
}

bool SameColor(NuvroEngine::Color a, NuvroEngine::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Switches a reused or new part on: its game object, its sprite object and its renderer.
void ActivatePart(SpritePart& part)
{
    part.gameObject()->SetActive(true);
    if (part.SpriteTransform.Get() != nullptr)
        part.SpriteTransform->gameObject()->SetActive(true);
    part.Renderer().SetEnabled(true);
}
} // namespace

// With the cache on, m_Parts pools the parts of every asset shown so far and m_ActiveParts holds
// those of the current one, so posing and mirroring go through this choice.
const std::vector<Ref<SpritePart>>& SpriteAnimationState::PartsInUse() const
{
    return UseCache ? m_ActiveParts : m_Parts;
}

// Initialized is set first, because in play mode Rebuild would otherwise only postpone itself
// again. The base material is taken from the first part before the postponed rebuild runs, since
// the builders hand m_Material to the parts they prepare.
void SpriteAnimationState::Start()
{
    Initialized = true;
    if (m_Parts.empty())
        return;
    SpritePart& first = *m_Parts.front();
    first.gameObject()->SetActive(true);
    if (first.SpriteTransform.Get() != nullptr)
        first.SpriteTransform->gameObject()->SetActive(true);
    // A first part without a material leaves the component without one; tints then log.
    m_BaseMaterial = Ref<NuvroEngine::Material>(first.Renderer().SharedMaterial());
    m_Material = m_BaseMaterial;
    HasColorProperty = m_BaseMaterial.Get() != nullptr && Game::Toolkits::MaterialColors::Current().HasColor(m_BaseMaterial.Get());
    if (RebuildPending)
    {
        Rebuild();
        RebuildPending = false;
    }
}

void SpriteAnimationState::ApplyPose()
{
    ApplyToPartsInUse(&SpritePart::ApplyFrame);
}

void SpriteAnimationState::ApplyPoseChanges()
{
    ApplyToPartsInUse(&SpritePart::ApplyFrameChanges);
}

void SpriteAnimationState::ApplyToPartsInUse(void (SpritePart::*apply)(int32_t))
{
    Ref<NuvroEngine::Transform> own = transform();
    const Vector3 scale = own->localScale();
    // The parts are posed under a unit scale. A scale that is exactly one already needs
    // neither the write nor the one putting it back, which would change nothing.
    const bool holdUnitScale = !(scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f);
    if (holdUnitScale)
        own->set_localScale(Vector3{1, 1, 1});
    if (UseCache)
    {
        PrefetchFrameKeys(m_ActiveParts, m_ActiveParts.size(), m_CurrentFrame);
        for (Ref<SpritePart>& part : m_ActiveParts)
            (part.Get()->*apply)(m_CurrentFrame);
    }
    else if (m_Asset.Get() != nullptr && m_Asset->Clip() != nullptr)
    {
        // The two counts can differ either way. Kept surplus parts make m_Parts longer: with 8
        // parts and 5 layers only the first 5 are posed. Ignored layers and layers without a part
        // raise LayerCount above the number of parts, and then the list's size is the limit.
        const size_t count = std::min(m_Parts.size(), static_cast<size_t>(std::max(0, m_Asset->Clip()->LayerCount)));
        PrefetchFrameKeys(m_Parts, count, m_CurrentFrame);
        for (size_t i = 0; i < count; ++i)
            (m_Parts[i].Get()->*apply)(m_CurrentFrame);
    }
    if (holdUnitScale)
        own->set_localScale(scale);
}

// In play mode a call before Start only leaves a note, which Start picks up. Without a clip to
// show, the root is destroyed together with the hierarchy below it, so the part lists are just
// cleared and the next build starts from a new root.
void SpriteAnimationState::Rebuild()
{
    if (NuvroEngine::Application::isPlaying() && !Initialized)
    {
        RebuildPending = true;
        return;
    }
    if (m_Asset.Get() != nullptr && m_Asset->Clip() != nullptr)
    {
        BuildAndPlace();
        return;
    }
    if (m_Root.Get() != nullptr)
    {
        NuvroEngine::Object::DestroyImmediate(m_Root->gameObject().Get());
        m_Root = nullptr;
        m_Parts.clear();
        m_ActiveParts.clear();
    }
}

void SpriteAnimationState::BuildAndPlace()
{
    if (UseCache)
        BuildCached();
    else
        Build();
    // The pivot moves the root, which may not exist until the build has called EnsureRoot, so it
    // is placed last.
    UpdatePivot();
}

void SpriteAnimationState::EnsureRoot()
{
    if (m_Root.Get() != nullptr)
        return;
    Ref<NuvroEngine::GameObject> root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kRootName));
    Ref<NuvroEngine::Transform> rootTransform = root->transform();
    rootTransform->SetParent(transform());
    // The local values are written after the parent is set, so they hold relative to this
    // component whatever reparenting did to them.
    rootTransform->set_localScale(Vector3{1, 1, 1});
    rootTransform->set_localPosition(Vector3{0, 0, 0});
    rootTransform->set_localRotation(NuvroEngine::Quaternion::identity());
    root->set_layer(gameObject()->layer());
    m_Root = rootTransform;
}

Ref<SpritePart> SpriteAnimationState::NewPartFor(const SpriteLayerData& layer)
{
    if (layer.Kind == SpriteLayerKind::Image)
        return CreatePart();
    // A composition layer draws nothing of its own; any other kind is a content error.
    if (layer.Kind != SpriteLayerKind::Composition)
        NuvroEngine::Debug::LogError(System::String::New(kUnknownLayerKindError + LayerKindName(layer.Kind)));
    return nullptr;
}

// The colour and sorting setters reach only the parts that exist when they are called. A part made
// later gets the current values here, after it has been bound to its layer.
void SpriteAnimationState::Prepare(SpritePart* part, SpriteLayerData* layer)
{
    InitPart(part, layer, true);
    part->SetColor(m_Color);
    part->SetSortingOrder(m_SortingOrder);
    part->SetSortingLayer(m_SortingLayerName);
}

void SpriteAnimationState::DestroyPart(SpritePart* part)
{
    NuvroEngine::Object::DestroyImmediate(part->gameObject().Get());
}

// Parts are reused by position, not by name: the next layer takes the next part in m_Parts, and
// new ones are appended when the list runs out. Going from 3 parts to 5 image layers reuses 3 and
// creates 2; going on to 2 layers reuses 2 and leaves 3 surplus.
void SpriteAnimationState::Build()
{
    EnsureRoot();
    const bool playing = NuvroEngine::Application::isPlaying();
    std::vector<SpriteLayerData*> links;
    size_t used = 0;
    for (const std::unique_ptr<SpriteLayerData>& entry : m_Asset->Clip()->Layers)
    {
        SpriteLayerData* layer = entry.get();
        if (layer == nullptr || layer->Index == -1)
            continue;
        // A parent may stand later in the list than its child, so links are only collected here
        // and are joined once all the parts are bound to their layers.
        if (layer->ParentIndex != 0)
            links.push_back(layer);
        Ref<SpritePart> part;
        if (used < m_Parts.size())
        {
            part = m_Parts[used];
            ActivatePart(*part);
        }
        else
        {
            part = NewPartFor(*layer);
            if (part.Get() == nullptr)
                continue;
            const int32_t objectLayer = gameObject()->layer();
            part->gameObject()->set_layer(objectLayer);
            if (part->SpriteTransform.Get() != nullptr)
                part->SpriteTransform->gameObject()->set_layer(objectLayer);
            m_Parts.push_back(part);
        }
        Ref<NuvroEngine::Transform> partTransform(part->Transform());
        Ref<NuvroEngine::Transform> parent = partTransform->parent();
        // A reused part may still hang under another part from an earlier link. Bringing it back
        // to the root first also keeps it from being destroyed along with a former parent when
        // surplus parts are removed below.
        if (parent.Get() == nullptr || parent.Get() != m_Root.Get())
            partTransform->set_parent(m_Root);
        Prepare(part.Get(), layer);
        // A component started without parts has no material yet; its parts keep their own.
        if (playing && m_Material.Get() != nullptr)
            part->SetMaterial(m_Material);
        ++used;
    }
    if (m_KeepSurplusParts)
    {
        for (size_t i = used; i < m_Parts.size(); ++i)
            m_Parts[i]->Renderer().SetEnabled(false);
    }
    else
    {
        while (m_Parts.size() > used)
        {
            DestroyPart(m_Parts.back().Get());
            m_Parts.pop_back();
        }
    }
    // A link whose parent or child has no part is skipped; GetPart has warned of it.
    for (SpriteLayerData* link : links)
    {
        Ref<SpritePart> parentPart = GetPart(link->ParentIndex);
        Ref<SpritePart> childPart = GetPart(link->Index);
        if (parentPart.Get() != nullptr && childPart.Get() != nullptr)
            parentPart->AttachChild(childPart.Get());
    }
    // The first frame is set after the links are joined, so that it is applied to the finished
    // hierarchy.
    SetFrame(0);
}

// Shows an asset from a shared pool of parts, matched by game object name against the layer's
// sprite name. If one asset uses arm and leg and the next arm and hat, the second takes over arm
// and creates hat, so the pool holds 3 parts and 2 are active. The resulting list is cached under
// the asset's name for the next time.
void SpriteAnimationState::BuildCached()
{
    EnsureRoot();
    const bool playing = NuvroEngine::Application::isPlaying();
    const std::string assetName = System::String::Utf8Of(m_Asset->name());
    // Every renderer goes off first, so parts that only the previous asset used disappear; the
    // ones needed now are switched on again below.
    for (Ref<SpritePart>& part : m_Parts)
        part->Renderer().SetEnabled(false);
    auto cached = m_Cache.find(assetName);
    // The asset name is the whole key, and the entry keeps raw pointers to layers the clip owns,
    // so it can be used only while those layers exist.
    if (cached != m_Cache.end())
    {
        // A cached asset is shown again without renaming, new sprites, colour, sorting
        // or material.
        PartCacheEntry& entry = cached->second;
        for (size_t i = 0; i < entry.Parts.size(); ++i)
        {
            SpritePart& part = *entry.Parts[i];
            ActivatePart(part);
            // Parts and Layers run in parallel: the part at position i was built for the layer at
            // position i.
            InitPart(&part, entry.Layers[i], false);
        }
        m_ActiveParts = entry.Parts;
        UpdateFlip();
        SetFrame(0);
        return;
    }
    std::vector<Ref<SpritePart>> used;
    std::vector<SpriteLayerData*> layers;
    for (const std::unique_ptr<SpriteLayerData>& entry : m_Asset->Clip()->Layers)
    {
        SpriteLayerData* layer = entry.get();
        if (layer == nullptr || layer->Index == -1)
            continue;
        Ref<SpritePart> part = GetPartByName(layer->Kind == SpriteLayerKind::Image ? layer->SpriteName() : std::string());
        // Two layers may show the same sprite. The search returns the first part of that name both
        // times, so the second layer finds it taken and gets a part of its own.
        const bool free = part.Get() != nullptr && std::none_of(used.begin(), used.end(), [&](const Ref<SpritePart>& taken) { return taken.Get() == part.Get(); });
        if (free)
            ActivatePart(*part);
        else
        {
            part = NewPartFor(*layer);
            if (part.Get() == nullptr)
                continue;
            const int32_t objectLayer = gameObject()->layer();
            part->gameObject()->set_layer(objectLayer);
            if (part->SpriteTransform.Get() != nullptr)
                part->SpriteTransform->gameObject()->set_layer(objectLayer);
            part->Renderer().SetEnabled(true);
            m_Parts.push_back(part);
            Ref<NuvroEngine::Transform> partTransform(part->Transform());
            Ref<NuvroEngine::Transform> parent = partTransform->parent();
            if (parent.Get() == nullptr || parent.Get() != m_Root.Get())
                partTransform->set_parent(m_Root);
        }
        Prepare(part.Get(), layer);
        used.push_back(part);
        layers.push_back(layer);
        if (playing && m_Material.Get() != nullptr)
            part->SetMaterial(m_Material);
    }
    // Parts here may be shared by several assets, so child layers are not hung under
    // their parents' follow nodes in this mode.
    m_Cache[assetName] = PartCacheEntry{used, layers};
    // The list is moved only after the cache entry has copied it; the other way round the entry
    // would be stored without parts. UpdateFlip and SetFrame read m_ActiveParts, so they come
    // after this.
    m_ActiveParts = std::move(used);
    UpdateFlip();
    SetFrame(0);
}

void SpriteAnimationState::UpdatePivot()
{
    if (m_Root.Get() == nullptr || m_Asset.Get() == nullptr || m_Asset->Clip() == nullptr)
        return;
    const SpriteAnimationClip& clip = *m_Asset->Clip();
    const float pixelsPerUnit = static_cast<float>(PixelsPerUnit);
    // A clip of 200 x 100 pixels at 100 pixels per unit with both pivots at 0.5 puts the root at
    // (-1, 0.5, 0). The signs differ because key positions are mirrored from y down to y up, which
    // puts the clip below the root's origin.
    m_Root->set_localPosition(Vector3{-PivotX * clip.Width / pixelsPerUnit, PivotY * clip.Height / pixelsPerUnit, 0});
}

// Mirroring is a half turn about the y axis. The x and z angles are kept, but any other y angle on
// this transform is overwritten. With the cache on only the active parts are told, so BuildCached
// calls this each time it shows an asset.
void SpriteAnimationState::UpdateFlip()
{
    Ref<NuvroEngine::Transform> own = transform();
    const Vector3 euler = own->localEulerAngles();
    own->set_localRotation(NuvroEngine::Quaternion::Euler(euler.x, m_FlipX ? 180.0f : 0.0f, euler.z));
    for (const Ref<SpritePart>& part : PartsInUse())
        part->SetFlip(m_FlipX);
}

void SpriteAnimationState::set_KeepSurplusParts(bool keep)
{
    if (keep == m_KeepSurplusParts)
        return;
    m_KeepSurplusParts = keep;
    if (keep || m_Asset.Get() == nullptr || m_Asset->Clip() == nullptr)
        return;
    // LayerCount includes ignored layers, so this may leave more parts than the clip uses; the
    // next Build removes the rest. With 8 parts and a count of 5, the last 3 are destroyed.
    const size_t layerCount = static_cast<size_t>(std::max(0, m_Asset->Clip()->LayerCount));
    while (m_Parts.size() > layerCount)
    {
        DestroyPart(m_Parts.back().Get());
        m_Parts.pop_back();
    }
}

// Only the reference changes: the old root is not destroyed and no part is moved here. Build moves
// each part it uses under the new root.
void SpriteAnimationState::set_Root(Ref<NuvroEngine::Transform> root)
{
    if (root.Get() != m_Root.Get())
        m_Root = std::move(root);
}

void SpriteAnimationState::set_FlipX(bool flip)
{
    if (flip == m_FlipX)
        return;
    m_FlipX = flip;
    UpdateFlip();
}

void SpriteAnimationState::set_PivotX(float pivot)
{
    if (pivot == PivotX)
        return;
    PivotX = pivot;
    UpdatePivot();
}

void SpriteAnimationState::set_PivotY(float pivot)
{
    if (pivot == PivotY)
        return;
    PivotY = pivot;
    UpdatePivot();
}

void SpriteAnimationState::set_PartsVisible(bool visible)
{
    if (visible == m_PartsVisible)
        return;
    m_PartsVisible = visible;
    for (Ref<SpritePart>& part : m_Parts)
        part->Visible = visible;
}

void SpriteAnimationState::SetColor(NuvroEngine::Color color)
{
    if (NuvroEngine::Color::op_Equality(color, m_Color))
        return;
    m_Color = color;
    // All pooled parts are told, not just the active ones, because a cached asset is shown again
    // without its colour being reapplied. The same holds for sorting and material below.
    for (Ref<SpritePart>& part : m_Parts)
        part->SetColor(color);
}

void SpriteAnimationState::SetSortingLayer(const std::string& name)
{
    if (name == m_SortingLayerName)
        return;
    m_SortingLayerName = name;
    for (Ref<SpritePart>& part : m_Parts)
        part->SetSortingLayer(name);
}

void SpriteAnimationState::SetSortingOrder(int32_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    for (Ref<SpritePart>& part : m_Parts)
        part->SetSortingOrder(order);
}

// A colour with alpha 0 means no tint and brings back the base material. Any other colour goes to
// a single clone, made on first use, so the base material keeps its own colour. Tinting red, then
// off, then red again clones once and writes red at most once; the last call only switches
// materials.
void SpriteAnimationState::SetTint(NuvroEngine::Color color)
{
    if (!HasColorProperty || m_BaseMaterial.Get() == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoTintError), Ref<NuvroEngine::Object>(gameObject().Get()));
        return;
    }
    if (color.a == 0.0f)
    {
        if (m_Material.Get() == m_BaseMaterial.Get())
            return;
        m_Material = m_BaseMaterial;
    }
    else
    {
        Game::Toolkits::MaterialColors& colors = Game::Toolkits::MaterialColors::Current();
        if (m_TintMaterial.Get() == nullptr)
        {
            m_TintMaterial = colors.Clone(m_BaseMaterial.Get());
            // The clone's own colour is the starting value, so a first tint equal to it needs no
            // write.
            m_Tint = colors.GetColor(m_TintMaterial.Get());
        }
        if (!SameColor(color, m_Tint))
        {
            m_Tint = color;
            colors.SetColor(m_TintMaterial.Get(), color);
        }
        // When the parts already use the clone, recolouring it is enough, which relies on them
        // sharing that one material object.
        if (m_Material.Get() == m_TintMaterial.Get())
            return;
        m_Material = m_TintMaterial;
    }
    ApplyMaterial();
}

void SpriteAnimationState::ApplyMaterial()
{
    for (Ref<SpritePart>& part : m_Parts)
        part->SetMaterial(m_Material);
}

// The first match wins, and after Build the parts in use stand ahead of any surplus ones. A miss
// logs a warning, so this is not meant for testing whether a part exists.
Ref<SpritePart> SpriteAnimationState::GetPart(int32_t index)
{
    for (Ref<SpritePart>& part : m_Parts)
    {
        if (part->Layer() != nullptr && part->Layer()->Index == index)
            return part;
    }
    NuvroEngine::Debug::LogWarning(System::String::New(kMissingPartWarning + std::to_string(index)));
    return nullptr;
}

// A miss is an ordinary result here, telling BuildCached to create a part, so unlike GetPart it
// logs nothing. Parts without a name are passed over.
Ref<SpritePart> SpriteAnimationState::GetPartByName(const std::string& name)
{
    for (Ref<SpritePart>& part : m_Parts)
    {
        Ref<System::String> partName = part->gameObject()->name();
        if (partName.Get() != nullptr && partName->ToUtf8() == name)
            return part;
    }
    return nullptr;
}
} // namespace Game::Core
