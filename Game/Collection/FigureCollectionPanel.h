#pragma once
// The loadout hub's list of owned figures. It owns no cards: the figure list pages and
// drags them, and the panel decides what the list shows through five tabs (all figures and
// one category, grouped by definition with copies as stacks; new and level order one by
// one, each with a button that re-sorts; favourites), binds the cards, puts a card dropped
// over the team area into the player's team, and redraws the cards when the team changes.
// Every refresh builds a new list from the player's owned figures; before player data is
// bound nothing is shown.

#include <cstdint>

#include "Game/Collection/FigureCard.h"
#include "Game/Figures/Hub/DragSlotController.h"
#include "Game/Figures/Hub/FigureListPanel.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/CategoryFilter/CategoryFilterBar.h"
#include "Game/Toolkits/Sprite2D/ToggleGroupComponent.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
// Marks a collider of the team area on which dragged figure cards join the team.
class TeamDropZone : public NuvroEngine::NovaBehaviour
{
};

class FigureCollectionPanel : public FigureListPanel
{
public:
    using CardRef = ScriptRuntime::Ref<CollectionCard>;
    using PlayerDataRef = ScriptRuntime::Ref<Game::Figures::PlayerData>;
    using ItemRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;

    static constexpr int32_t kAllTab = 0;
    static constexpr int32_t kCategoryTab = 1;
    static constexpr int32_t kNewTab = 2;
    static constexpr int32_t kLevelTab = 3;
    static constexpr int32_t kFavouritesTab = 4;
    static constexpr int32_t kNoFilter = -1;
    static constexpr const char* kAppearState = "Appear";
    static constexpr const char* kDropSound = "CardDropTeam";
    static constexpr const char* kPickUpSound = "CardPickUp";
    static constexpr float kPickUpDelay = 0.2f;
    static constexpr const char* kDropZoneLayer = "TeamDropZone";
    static constexpr const char* kLevelSortLog = "FigureCollectionPanel: level order switched";
    static constexpr const char* kNewSortLog = "FigureCollectionPanel: new order switched";

    void ctor() { FilterId = kNoFilter; }
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    void SetPlayerData(PlayerDataRef data);
    const PlayerDataRef& get_PlayerData() const { return m_PlayerData; }
    void set_PlayerData(PlayerDataRef data) { SetPlayerData(std::move(data)); }
    // Forgets the opened stack and refreshes.
    void ClearFigureFilter();
    void ShowFullList() override { ClearFigureFilter(); }
    void SetTabsInteractable(bool on);
    void SetCategoryTabsInteractable(bool on);
    void Refresh(ScriptRuntime::Ref<Sprite2DToolkit::ToggleGroupComponent> tabs, bool reverse);

    void OnTabChanged(ScriptRuntime::Ref<Sprite2DToolkit::ToggleGroupComponent> tabs) { Refresh(std::move(tabs), false); }
    void OnCategoryChanged(int32_t category);
    void OnTabButtonClicked(Sprite2D::UIItem& item);
    void OnLevelSortClicked();
    void OnNewSortClicked();
    void OnCardDropped(CardRef card);
    void OnCardDragStarted(CardRef card);
    void ShowStackOf(int32_t definitionId) { FilterId = definitionId; }
    void OnTeamChanged();

    void BindInstanceCard(CardRef card, FigureRef figure, bool animate);
    void BindStackCard(CardRef card, ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition, int32_t count, bool animate);

    ScriptRuntime::IEnumerator RevealCard(ScriptRuntime::Ref<FigureCard> card);
    ScriptRuntime::IEnumerator ReattachLevelSortButton();
    ScriptRuntime::IEnumerator ReattachNewSortButton();

    // Scene references.
    ScriptRuntime::Ref<DragSlotController> m_FigureList;
    ScriptRuntime::Ref<Sprite2DToolkit::ToggleGroupComponent> m_Tabs;
    ScriptRuntime::Ref<Sprite2DToolkit::ToggleGroupComponent> m_CategoryTabs;
    ScriptRuntime::Ref<Game::Map::CategoryFilterBar> m_CategoryBar;
    ItemRef m_AllTabButton;
    ItemRef m_CategoryTabButton;
    ItemRef m_LevelSortButton;
    ItemRef m_NewSortButton;
    // The camera of the team area, where a dragged card drawn by the list's camera lands.
    ScriptRuntime::Ref<NuvroEngine::Camera> m_TeamCamera;

    bool LevelReverse;
    bool NewOrderToggle;
    int32_t FilterId;
    PlayerDataRef m_PlayerData;

private:
    ScriptRuntime::Ref<FigureList> OwnedOfCategory(int32_t category) const;
    void ShowOneByOne(const ScriptRuntime::Ref<FigureList>& list);
    void DetachSortButtons();
    void RevealOrEnd(const ScriptRuntime::Ref<FigureCard>& card, bool animate);
    void SubscribeTeam();
    void UnsubscribeTeam();

    // The ids of the handlers on the toolkit's events (0 for none), to take out again.
    int m_TabChangeId = 0;
    int m_AllTabClickId = 0;
    int m_CategoryTabClickId = 0;
    int m_LevelSortId = 0;
    int m_NewSortId = 0;
};
} // namespace Game::Collection
