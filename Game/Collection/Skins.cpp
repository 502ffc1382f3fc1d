/*
 * Keeps the chosen skin as a string in the save data and redraws the sprites that depend on it.
 * SelectSkin stores the choice and then raises the change event. A skinned sprite listens from
 * OnEnable to OnDisable and answers with Refresh, which reads the choice back from the save, since
 * the event carries no argument. The name and start position have to be captured in Awake before
 * the first Refresh, because variants are looked up by that name and placed relative to that
 * position.
 */
#include "Game/Collection/Skins.h"

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
Ref<SkinSelection> s_SkinSelectionInstance;
// Stops Instance() from making a new host object during shutdown; only ResetStatics lifts it
// again.
bool s_SkinSelectionQuitting = false;

NuvroEngine::Vector3 Sum(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b)
{
    return NuvroEngine::Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}
} // namespace

// A selection that still exists is returned even while quitting. Only the making of a new one
// stops, so callers must be ready for null.
Ref<SkinSelection> SkinSelection::Instance()
{
    if (s_SkinSelectionInstance == nullptr && !s_SkinSelectionQuitting)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
        s_SkinSelectionInstance = host->AddComponent<SkinSelection>();
    }
    return s_SkinSelectionInstance;
}

Ref<SkinSelection> SkinSelection::Existing()
{
    return s_SkinSelectionInstance != nullptr ? s_SkinSelectionInstance : nullptr;
}

// Forgets the instance without destroying its game object; whoever wants the object gone destroys
// it first, as the tests' TearDown does.
void SkinSelection::ResetStatics()
{
    s_SkinSelectionInstance = nullptr;
    s_SkinSelectionQuitting = false;
}

std::string SkinSelection::GetSelectedSkin()
{
    // The presence of the key decides, so this read also writes: with no preference set, "Default"
    // is stored and the preferences are not consulted again while the key exists.
    if (!Figures::SaveSystem::HasKey(kSkinKey))
    {
        // Older versions kept the choice in the preferences; it moves into the save once.
        const std::string kept =
            System::String::Utf8Of(NuvroEngine::PlayerPrefs::GetString(System::String::New(kSkinKey), System::String::New(kDefaultSkin)));
        Figures::SaveSystem::SetString(kSkinKey, kept, true);
    }
    return Figures::SaveSystem::GetString(kSkinKey, kDefaultSkin);
}

// Raises no event: sprites already on show keep their look until their next Refresh.
void SkinSelection::SetSelectedSkin(const std::string& skin)
{
    Figures::SaveSystem::SetString(kSkinKey, skin, true);
}

void SkinSelection::SelectSkin(const std::string& skin)
{
    // The save comes first because the handlers read the choice from it; the other way round they
    // would draw the previous skin.
    SetSelectedSkin(skin);
    m_SkinChanged.Invoke();
}

void SkinSelection::OnDestroy()
{
    // Destroying some other SkinSelection component must not drop the shared one.
    if (s_SkinSelectionInstance.Get() == this)
        s_SkinSelectionInstance = nullptr;
    m_SkinChanged.Clear();
}

void SkinSelection::OnApplicationQuit()
{
    s_SkinSelectionQuitting = true;
}

void SkinnedSpriteBase::OnEnable()
{
    Ref<SkinSelection> selection = SkinSelection::Instance();
    if (selection != nullptr)
        selection->add_SkinChanged(SkinSelection::ChangeHandler(this, &SkinnedSpriteBase::Refresh));
    // Runs on every enable, to catch up with choices made while the sprite was disabled and not
    // listening.
    Refresh();
}

void SkinnedSpriteBase::OnDisable()
{
    // Existing() is used so that disabling a sprite never creates a selection just to unsubscribe
    // from it. The handler is built from the same object and method as in OnEnable, which is what
    // lets the removal find it.
    if (Ref<SkinSelection> selection = SkinSelection::Existing(); selection != nullptr)
        selection->remove_SkinChanged(SkinSelection::ChangeHandler(this, &SkinnedSpriteBase::Refresh));
}

void SkinnedSpriteBase::CaptureStart()
{
    Sprite2DToolkit::SpriteComponent* shown = FindSprite();
    if (shown == nullptr)
        return;
    const Sprite2D::SpriteDefinition* definition = shown->Sprite().CurrentDefinition();
    // This stays the lookup key after a variant replaces the image: a sprite that started as
    // "Body" is still matched as "Body" while it shows "Body_Night".
    spriteName = System::String::New(definition != nullptr ? definition->name : std::string());
    startLocalPosition = transform()->localPosition();
}

Sprite2DToolkit::SpriteComponent* SkinnedSpriteBase::FindSprite()
{
    if (sprite == nullptr)
        sprite = gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>();
    return sprite != nullptr ? sprite.Get() : nullptr;
}

SkinCatalog* SkinnedSpriteBase::FindCatalog()
{
    // A catalog already set in the field is kept; the registry is asked only when there is none.
    if (catalog == nullptr)
        catalog = AssetRegistry::Instance()->SkinCatalog();
    return catalog != nullptr ? catalog.Get() : nullptr;
}

// Uses the sprite field without a check, so callers must have had a non-null answer from
// FindSprite first.
SkinSprite* SkinnedSpriteBase::ApplyVariants(bool moveToOffset, bool moveCollider)
{
    SkinCatalog* skins = FindCatalog();
    if (skins == nullptr || skins->Groups() == nullptr)
        return nullptr;
    const std::string name = System::String::Utf8Of(spriteName);
    const std::string chosen = SkinSelection::GetSelectedSkin();
    SkinSprite* applied = nullptr;
    for (const Ref<SkinSet>& group : *skins->Groups().Get())
    {
        if (group == nullptr || System::String::Utf8Of(group->SpriteName) != name || group->Skins == nullptr)
            continue;
        for (const Ref<SkinSprite>& variant : *group->Skins.Get())
        {
            if (System::String::Utf8Of(variant->SkinId) != chosen)
                continue;
            sprite->Sprite().SetSprite(variant->Collection, System::String::Utf8Of(variant->SpriteName));
            // The offset is added to the start position, not the current one, so repeated
            // refreshes do not add up: (1, 2, 0) with offset (0.5, -1, 0) gives (1.5, 1, 0) each
            // time.
            if (moveToOffset)
                transform()->set_localPosition(Sum(startLocalPosition, variant->Offset));
            if (moveCollider && System::String::Utf8Of(variant->SpriteName) == SkinSelection::kSpecialSpriteName)
                if (Ref<NuvroEngine::Collider2D> collider = gameObject()->GetComponent<NuvroEngine::Collider2D>(); collider != nullptr)
                    collider->set_offset(chosen == SkinSelection::kSpecialSkin ? NuvroEngine::Vector2{-67.74f, 45.7f} : NuvroEngine::Vector2{-54.5f, 91.7f});
            applied = variant.Get();
        }
    }
    return applied;
}

void SkinnedSprite::Refresh()
{
    if (FindSprite() == nullptr)
        return;
    // Done before the lookup, so a skin without a matching variant leaves the object at its start
    // position.
    if (resetPosition)
        transform()->set_localPosition(startLocalPosition);
    // The same switch governs the offset: when it is off, the transform is not touched at all.
    ApplyVariants(resetPosition, true);
}

void SkinnedSpriteFixed::Awake()
{
    // Refresh writes the start position to the transform, so it has to be captured first.
    CaptureStart();
    Refresh();
}

void SkinnedSpriteFixed::Refresh()
{
    if (FindSprite() == nullptr)
        return;
    transform()->set_localPosition(startLocalPosition);
    // Passes false for the collider, so this class never changes a collider's offset.
    ApplyVariants(true, false);
}
} // namespace Game::Core

namespace
{
void TraverseSkinSelection(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The handlers sit inside the event and not in a registered field, so their references are
    // reported to the visitor here.
    static_cast<Game::Core::SkinSelection*>(object)->m_SkinChanged.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::SkinSelection, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SkinSelection")
{
    using Game::Core::SkinSelection;
    c.Traverse(&TraverseSkinSelection);
    c.Method("OnDestroy", &SkinSelection::OnDestroy);
    c.Method("OnApplicationQuit", &SkinSelection::OnApplicationQuit);
    c.Method("Start", &SkinSelection::Start);
}

NUVRO_SCRIPT_CLASS(Game::Core::SkinnedSpriteBase, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SkinnedSpriteBase")
{
    using Game::Core::SkinnedSpriteBase;
    c.Field("spriteName", &SkinnedSpriteBase::spriteName);
    c.Field("startLocalPosition", &SkinnedSpriteBase::startLocalPosition);
    c.Field("sprite", &SkinnedSpriteBase::sprite);
    c.Field("catalog", &SkinnedSpriteBase::catalog);
    c.Method("OnEnable", &SkinnedSpriteBase::OnEnable);
    c.Method("OnDisable", &SkinnedSpriteBase::OnDisable);
}

NUVRO_SCRIPT_CLASS(Game::Core::SkinnedSprite, Game::Core::SkinnedSpriteBase, "Game.Core.dll", "Game.Core", "SkinnedSprite")
{
    using Game::Core::SkinnedSprite;
    c.Field("resetPosition", &SkinnedSprite::resetPosition);
    c.Method("Awake", &SkinnedSprite::Awake);
}

NUVRO_SCRIPT_CLASS(Game::Core::SkinnedSpriteFixed, Game::Core::SkinnedSpriteBase, "Game.Core.dll", "Game.Core", "SkinnedSpriteFixed")
{
    c.Method("Awake", &Game::Core::SkinnedSpriteFixed::Awake);
}
