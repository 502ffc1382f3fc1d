#pragma once
// The player's chosen skin and the sprites that follow it. The choice is a string kept in
// the save data under one key (taken over once from the player preferences, where older
// versions kept it); SkinSelection announces each change. A skinned sprite shows, for
// the chosen skin, the variant that the skin catalog lists for its sprite name, at its
// start position plus the variant's offset; SkinnedSpriteFixed always resets to its start
// position and has no switch for it.

#include <string>

#include "Game/App/RegistryAssetClasses.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class SkinSelection : public NuvroEngine::NovaBehaviour
{
public:
    using ChangeHandler = ScriptRuntime::Delegate<void()>;

    static constexpr const char* kObjectName = "SkinSelection";
    static constexpr const char* kSkinKey = "SelectedSkin";
    static constexpr const char* kDefaultSkin = "Default";
    // The one sprite whose variants also move the 2D collider of their object, and the
    // skin that gives it its own collider offset.
    static constexpr const char* kSpecialSpriteName = "AvatarBody_Special";
    static constexpr const char* kSpecialSkin = "Special";

    // The selection, made on a game object of its own when there is none (none once the
    // application is quitting).
    static ScriptRuntime::Ref<SkinSelection> Instance();
    // The selection when one exists; never makes one.
    static ScriptRuntime::Ref<SkinSelection> Existing();
    static void ResetStatics();

    static std::string GetSelectedSkin();
    static void SetSelectedSkin(const std::string& skin);
    void SelectSkin(const std::string& skin);

    void add_SkinChanged(const ChangeHandler& handler) { m_SkinChanged.Add(handler); }
    void remove_SkinChanged(const ChangeHandler& handler) { m_SkinChanged.Remove(handler); }

    void OnDestroy();
    void OnApplicationQuit();
    void Start() {}

    ScriptRuntime::Event<> m_SkinChanged;
};

class SkinnedSpriteBase : public NuvroEngine::NovaBehaviour
{
public:
    void OnEnable();
    void OnDisable();
    virtual void Refresh() = 0;

    ScriptRuntime::Ref<System::String> spriteName;
    NuvroEngine::Vector3 startLocalPosition;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite;
    ScriptRuntime::Ref<SkinCatalog> catalog;

protected:
    // Takes the shown sprite's name and the start position from the object's sprite.
    void CaptureStart();
    Sprite2DToolkit::SpriteComponent* FindSprite();
    SkinCatalog* FindCatalog();
    // Applies every matching variant of the chosen skin in catalog order (a later match
    // wins); answers the last one applied, or null. With `moveCollider` a variant showing
    // the special sprite also sets the offset of the object's 2D collider.
    SkinSprite* ApplyVariants(bool moveToOffset, bool moveCollider);
};

class SkinnedSprite : public SkinnedSpriteBase
{
public:
    static constexpr const char* kResetPositionTooltip =
        "If TRUE, the local position of this Transform will be reset to its starting value when the sprite is updated, and the offset from the game skin data will be applied.";

    void ctor() { resetPosition = true; }
    void Awake() { CaptureStart(); }
    void Refresh() override;

    bool resetPosition;
};

class SkinnedSpriteFixed : public SkinnedSpriteBase
{
public:
    void Awake();
    void Refresh() override;
};
} // namespace Game::Core
