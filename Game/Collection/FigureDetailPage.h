/*
 * Declares the widget that shows one figure, together with the star row it uses. Show is the way
 * in: both property setters go through it and hand back the values they do not change, so figure,
 * browsing list and player data are set together. The handlers and actions then work on those
 * three fields. Team membership and release are coroutines started from plain methods, so they can
 * still be running after the press that began them, while the page itself goes on reacting. The
 * Hook records pair UI items with handler numbers.
 */
#pragma once
// The loadout hub's page of one owned figure: its model on a turntable, name, type and
// class icons, level with a progress bar, stars, four stat bars with their tooltip, ability
// slots, equipped item and skins, and the actions on it (team membership, release for
// currency, skin choice). The arrows walk the list the player was browsing, wrapping at
// both ends. The page follows the shown figure's changes and the team of the bound player
// data; the greeting is heard once per page.

#include <cstdint>
#include <vector>

#include "Game/Collection/AbilitySlots.h"
#include "Game/Collection/EquippedItemPanel.h"
#include "Game/Collection/SkinOptionPanel.h"
#include "Game/Collection/StatBar.h"
#include "Game/Collection/StatTooltip.h"
#include "Game/Figures/FigureModel.h"
#include "Game/Figures/Hub/DragSlotController.h"
#include "Game/Figures/Hub/HubWidgets.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/TypeMatchup/TypeMatchupPanel.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::FrontEnd
{
// The header names this type just inside a Ref that a method returns, so the forward declaration
// is enough and users of the page do not pull in the pop-up's header.
class PopupWidget;
}

namespace Game::Collection
{
// Three stars that show a figure's star count.
class StarRow : public NuvroEngine::NovaBehaviour
{
public:
    void Show(FigureRef figure);

    ScriptRuntime::Ref<NuvroEngine::GameObject> m_First;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Second;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Third;
};

// The widget references are public so that a scene, or a test fixture, can fill them in directly.
// Just the helpers and the hook list are private.
class FigureDetailPage : public NuvroEngine::NovaBehaviour
{
public:
    using ItemRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;
    using TextRef = ScriptRuntime::Ref<RichText::RichTextBase>;
    using SpriteRef = ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>;
    using TextureRef = ScriptRuntime::Ref<NuvroEngine::Texture>;
    using ShownHandler = ScriptRuntime::Event<FigureRef>::Handler;

    static constexpr float kFullBarLength = 65.0f;
    static constexpr float kBarSeconds = 0.25f;
    static constexpr int32_t kBarEase = 3;
    // The lowered position is 0.215 units under this one (-0.86 - 0.215 = -1.075) with the same x
    // and z, so a move between the two is purely vertical.
    static constexpr NuvroEngine::Vector3 kModelHome{0.0f, -0.86f, 0.0f};
    static constexpr NuvroEngine::Vector3 kModelDown{0.0f, -1.075f, 0.0f};
    // Half a turn about the vertical axis.
    static constexpr NuvroEngine::Vector3 kModelEuler{0.0f, 180.0f, 0.0f};
    static constexpr float kModelScale = 0.9f;
    static constexpr float kModelSeconds = 0.25f;
    // The two arrow scales differ just in the sign of y: the same sprite is mirrored top to bottom
    // for removal, so no second sprite is needed. A change to the size has to be made in both.
    static constexpr NuvroEngine::Vector3 kAddArrowScale{0.9f, 0.9f, 1.0f};
    static constexpr NuvroEngine::Vector3 kRemoveArrowScale{0.9f, -0.9f, 1.0f};
    // Components are fractions of 1: 0.8941 is 228/255 and 0.2824 is 72/255, a warm yellow.
    static constexpr NuvroEngine::Color kMaxLevelColour{1.0f, 0.8941f, 0.2824f, 1.0f};
    static constexpr float kTurntableHorizontalSpeed = 150.0f;
    // A figure of class 4 greets with the greeting set's second list.
    static constexpr int32_t kSecondGreetingClass = 4;
    static constexpr int32_t kGreetingSoundSet = 31;
    static constexpr const char* kLevelKey = "Detail_Level";
    static constexpr const char* kLevelSeparator = " ";
    static constexpr const char* kAddToTeamKey = "Detail_AddToTeam";
    static constexpr const char* kRemoveFromTeamKey = "Detail_RemoveFromTeam";
    static constexpr const char* kRequirementKey = "Detail_UnlocksAtLevel";
    // The keys and the thresholds below have three entries each, as many as there are feature
    // buttons. A further feature needs an entry in both arrays, at the same index.
    static constexpr const char* kFeatureKeys[] = {"Detail_FeatureA", "Detail_FeatureB", "Detail_FeatureC"};
    static constexpr int32_t kFeatureThresholds[] = {10, 5, 5};
    static constexpr const char* kShownSound = "Sounds/UI/FigureShown";
    static constexpr const char* kClickSound = "Sounds/UI/Click";
    static constexpr const char* kTooltipPath = "UI/StatTooltip";
    static constexpr const char* kMoreSkinsSprite = "skins_more";
    static constexpr const char* kAllSkinsSprite = "skins_all";
    static constexpr const char* kLogOnlyTextA = "FigureDetailPage: feature pressed";
    static constexpr const char* kLogOnlyTextB = "FigureDetailPage: further action pressed";

    // Actions.
    static constexpr const char* kTeamPopupPath = "UI/Popups/TeamPopup";
    static constexpr const char* kReleasePopupPath = "UI/Popups/ReleasePopup";
    static constexpr const char* kPopupLayer = "Popup";
    // A local position. SpawnPopup puts the pop-up under the UI camera first, so these 200 units
    // are measured from that camera and not from the world's origin.
    static constexpr NuvroEngine::Vector3 kPopupPosition{0.0f, 0.0f, -200.0f};
    static constexpr const char* kLastMemberTitleKey = "Detail_LastMemberTitle";
    static constexpr const char* kLastMemberKey = "Detail_LastMember";
    static constexpr const char* kTeamFullKey = "Detail_TeamFull";
    // Literal text, unlike the keys around it: the team routine shows it as it stands, without
    // asking the localization service.
    static constexpr const char* kNotEligibleText = "This figure cannot join the team.";
    static constexpr const char* kReleaseQuestionKey = "Detail_ReleaseQuestion";
    // A mission key, not a text key: ReleaseRoutine reports one step of progress under it for a
    // confirmed release.
    static constexpr const char* kReleaseMissionKey = "ReleaseFigure";
    static constexpr const char* kAddedSound = "Sounds/UI/TeamAdd";
    static constexpr const char* kRemovedSound = "Sounds/UI/TeamRemove";
    static constexpr const char* kReleasedSound = "Sounds/UI/Released";

    static const char* TypeSprite(int32_t type);
    static const char* ClassSprite(int32_t figureClass);

    void ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    // The references are taken by value, which matters when the page passes its own fields: the
    // copies stay valid while the fields are overwritten. The figure may be null, since
    // ReleaseRoutine passes null when no other figure is left to show.
    void Show(FigureRef figure, ScriptRuntime::Ref<FigureList> list, ScriptRuntime::Ref<Game::Figures::PlayerData> data);
    const FigureRef& get_Figure() const { return m_Figure; }
    // The browsing list is passed on as it is, whether or not it contains the new figure.
    void set_Figure(FigureRef figure) { Show(std::move(figure), m_BrowsingList, m_PlayerData); }
    const ScriptRuntime::Ref<Game::Figures::PlayerData>& get_PlayerData() const { return m_PlayerData; }
    void set_PlayerData(ScriptRuntime::Ref<Game::Figures::PlayerData> data) { Show(m_Figure, m_BrowsingList, std::move(data)); }
    void add_FigureShown(const ShownHandler& handler) { FigureShown.Add(handler); }
    void remove_FigureShown(const ShownHandler& handler) { FigureShown.Remove(handler); }

    void Refresh();
    void SpawnModel();
    void DespawnModel();
    // ApplySkinOption calls this after the player data has recorded the new choice, so that the
    // texture follows the selection just made.
    void ApplySkinTexture(ScriptRuntime::Ref<Game::Figures::FigureModel> model);
    TextureRef TryGetDefaultTexture(ScriptRuntime::Ref<System::String> internalName) const;
    // Both moves give an absolute target, not an offset, so a repeated call names the same end
    // point and the model cannot drift.
    void MoveModelDown() { TweenModel(kModelDown); }
    void MoveModelHome() { TweenModel(kModelHome); }
    void SetInteractable(bool on);

    // Handlers.
    void ShowAdjacent(Sprite2D::UIItem& arrow);
    void ToggleTypePanel();
    void HideTypePanel();
    void OnStatBarClicked(Sprite2D::UIItem& button);
    void ShowStatTooltip(ScriptRuntime::Ref<StatBar> bar);
    void CloseStatTooltip();
    void ToggleSkinPanel();
    void CloseSkinPanel();
    void UpdateTeamButton();
    void LogOnlyHandlerA();
    void LogOnlyHandlerB();

    // Actions.
    void ToggleTeamMembership() { StartCoroutine(TeamMembershipRoutine()); }
    void ReleaseFigure();
    void ApplySkinOption(ScriptRuntime::Ref<SkinOptionItem> option);
    ScriptRuntime::IEnumerator TeamMembershipRoutine();
    ScriptRuntime::IEnumerator ReleaseRoutine();

    ScriptRuntime::Event<FigureRef> FigureShown;
    ScriptRuntime::Ref<LockableButton> m_FeatureButtonA;
    ScriptRuntime::Ref<LockableButton> m_FeatureButtonB;
    ScriptRuntime::Ref<LockableButton> m_FeatureButtonC;
    TextRef m_NameLabel;
    SpriteRef m_TypeIcon;
    ItemRef m_TypeButton;
    ScriptRuntime::Ref<Game::Map::TypeMatchupPanel> m_TypePanel;
    TextRef m_LevelLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::BarComponent> m_LevelBar;
    ScriptRuntime::Ref<StarRow> m_StarDisplay;
    ScriptRuntime::Ref<AbilitySlotList> m_AbilitySlots;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<StatBar>>> m_StatBars;
    ScriptRuntime::Ref<EquippedItemPanel> m_EquippedItemPanel;
    ItemRef m_TeamButton;
    ItemRef m_SkinButton;
    ItemRef m_ReleaseButton;
    ItemRef m_FurtherButton;
    ItemRef m_PreviousArrow;
    ItemRef m_NextArrow;
    SpriteRef m_TeamArrow;
    TextRef m_TeamLabel;
    SpriteRef m_ClassIcon;
    ScriptRuntime::Ref<TouchRotator> m_Turntable;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_HiddenBehaviour;
    float m_FullBarLength;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_DefaultBlock;
    ScriptRuntime::Ref<Game::Figures::FigureModel> m_Model;
    ScriptRuntime::Ref<StatTooltip> m_StatTooltip;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_UiCamera;
    SpriteRef m_SkinBadge;
    ScriptRuntime::Ref<SkinOptionPanel> m_SkinPanel;
    ScriptRuntime::Ref<NuvroEngine::AudioSource> m_GreetingSource;
    bool m_GreetingPlayed;
    TextureRef m_DefaultTexture;
    // Keyed by script strings, which a dictionary compares by content: two string objects with the
    // same text find the same entry.
    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, TextureRef>> m_TextureCache;
    // Can change while a pop-up is open. The coroutines therefore copy it into a local first, and
    // ReleaseRoutine compares the two after its wait.
    FigureRef m_Figure;
    ScriptRuntime::Ref<Game::Figures::PlayerData> m_PlayerData;
    // May be the player's owned list itself, so removing from it can change the player's data too.
    // ReleaseRoutine takes a copy before it removes anything.
    ScriptRuntime::Ref<FigureList> m_BrowsingList;
    // Set while a release runs, so that a second press adds nothing.
    bool m_Releasing;

private:
    void TweenModel(NuvroEngine::Vector3 to);
    void ShowFeature(const ScriptRuntime::Ref<LockableButton>& button, bool unlocked, int32_t index);
    ScriptRuntime::Ref<Game::FrontEnd::PopupWidget> SpawnPopup(const char* path);
    bool IsStatBarButton(const Sprite2D::UIItem* item) const;
    void Subscribe(bool on);

    // The item is a plain pointer and keeps nothing alive, so an entry is good just as long as its
    // UI item exists. The id tells one handler from the others on the same item.
    struct Hook
    {
        Sprite2D::UIItem* item;
        int id;
    };
    std::vector<Hook> m_Hooks;
};
} // namespace Game::Collection
