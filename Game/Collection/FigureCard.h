#pragma once
// The card of one figure in the collection screens' lists. Bound to an owned figure it
// shows the picture, level, experience bar, favourite star, the icon of the worn skin and
// the new badge, and redraws on the figure's change event until another binding replaces
// it. Bound to a definition it shows the picture alone, or as a stack with the number of
// owned copies and a new badge when one of them is unseen. The state adds the in-team
// mark (1) or the unavailable look (2).

#include <cstdint>
#include <utility>

#include "Game/Collection/MaxLevelColour.h"
#include "Game/Figures/Hub/CollectionCard.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
class FigureCard : public CollectionCard
{
public:
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;

    static constexpr const char* kLevelPrefixKey = "Card_Level";
    static constexpr const char* kLevelSeparator = " ";
    static constexpr Sprite2D::Color kAccentColor{MaxLevelColour.r, MaxLevelColour.g, MaxLevelColour.b, MaxLevelColour.a};
    static constexpr Sprite2D::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr NuvroEngine::Vector3 kFavouriteIconOffset{0.0f, -21.0f, 0.0f};
    static constexpr NuvroEngine::Vector3 kIconFrameOffset{0.0f, 0.0f, 1.0f};
    static constexpr const char* kMissingSkinError = "FigureCard: no skin option for the worn number of figure ";

    void ctor() { m_InstanceMode = true; }

    void SetInstance(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    void SetDefinition(ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition);
    void SetStack(ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition, int32_t count);
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Instance() const { return m_Instance; }
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> Definition() const { return m_Definition; }
    int32_t State() const { return m_State; }
    void SetState(int32_t state);
    bool IsStack() const override { return m_IsStack; }
    // The card as the figure grids see it.
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure() const override { return m_Instance; }
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> StackDefinition() const override { return m_Definition; }
    int32_t CardState() const override { return m_State; }
    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure) override { SetInstance(std::move(figure)); }
    void SetIsStack(bool value) { m_IsStack = value; }
    bool InstanceMode() const { return m_InstanceMode; }

    // Redraws the bound figure; also the handler of its change event.
    void RefreshInstance();
    // Shows the new badge when one owned copy of the definition is unseen.
    void UpdateNewBadge(ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition);
    void UpdateStateVisuals();

    // Takes each toolkit part not given directly from its component (a prefab's card
    // refers to components), then hides the overlay and the new badge.
    void Awake();
    // A card disabled while bound (a pooled one) stops following its figure; enabled again
    // it follows it again from what it is now.
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // Toolkit parts; they belong to the card's game objects and outlive the component.
    // Awake takes those not set from the components below.
    Sprite2D::Sprite* m_Picture = nullptr;
    Sprite2D::Bar* m_XpBar = nullptr;
    Sprite2D::TextMesh* m_LevelText = nullptr;
    Sprite2D::Sprite* m_EquippedIcon = nullptr;
    Sprite2D::TextMesh* m_CountText = nullptr;

    // The game objects the card shows and hides, in the prefab's order.
    GameObjectRef m_TeamMark;
    GameObjectRef m_XpBarBackground;
    GameObjectRef m_XpBarObject;
    GameObjectRef m_LevelTextObject;
    GameObjectRef m_Overlay;
    GameObjectRef m_FavouriteStar;
    GameObjectRef m_EquippedIconObject;
    GameObjectRef m_EquippedIconFrame;
    GameObjectRef m_NewBadge;
    float m_BarLength;
    GameObjectRef m_CountBadge;

    bool m_InstanceMode;
    int32_t m_State;
    bool m_IsStack;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Instance;
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> m_Definition;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_StarTransform;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_IconTransform;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_IconFrameTransform;

    // The components holding the toolkit parts.
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_PictureComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::BarComponent> m_XpBarComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> m_LevelTextComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_EquippedIconComponent;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> m_CountTextComponent;

private:
    void Subscribe();
    void Unsubscribe();

    bool m_Subscribed = false;
    void HideFigureParts();
};
} // namespace Game::Collection
