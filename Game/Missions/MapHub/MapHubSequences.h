#pragma once
// The timed mission sequences that run over the district map's hub, beside it on its
// object: the reveal of an unlocked item (the item panel opens, waits for the hub's display,
// then the info panel shows the item's name and description), the refresh and the rebuild of
// the hub's items half a second after they are asked for, and the missions' part of the
// hub's start (the mission tracker made, then the hub and its items refreshed once the
// title's transition is over, else at the end of the first frame). It keeps the hub's
// mission cards and lets each card refresh itself as the mission list scrolls.

#include <cstdint>
#include <string>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/MapHub/MissionCard.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Missions
{
class MapHubSequences : public NuvroEngine::NovaBehaviour
{
public:
    using ItemList = System::Collections::Generic::List<ScriptRuntime::Ref<UnlockItemRecord>>;
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<MissionCard>>;
    using Callback = Game::Core::ScriptEvent<>;

    static constexpr const char* kRevealSound = "hub_item_reveal";
    static constexpr const char* kShowSound = "hub_item_show";
    static constexpr const char* kHubRevealState = "HubItemReveal";
    static constexpr const char* kPanelOpenState = "ItemPanelOpen";
    static constexpr const char* kPanelShowState = "ItemPanelShow";
    static constexpr const char* kRevealSprite = "item_reveal";
    static constexpr const char* kBannerHideState = "BannerHide";
    static constexpr const char* kInfoIdleStates[] = {"InfoIdle", "InfoClosed"};
    static constexpr const char* kInfoOpenState = "InfoOpen";
    static constexpr const char* kInfoShownState = "InfoShown";
    static constexpr float kInfoOpenUntil = 0.9f;
    static constexpr float kRefreshDelay = 0.5f;
    static constexpr const char* kNamePlaceholder = "{0}";
    static constexpr const char* kMissingLinkLog = "MapHubSequences: no linked record for the item ";
    static constexpr const char* kTrackerReadyLog = "MapHubSequences: the mission tracker is ready";
    static constexpr const char* kCardRefreshMessage = "Refresh";

    void ctor();
    void OnEnable();
    void OnDisable();

    ScriptRuntime::IEnumerator ShowNewItem(ScriptRuntime::Ref<UnlockItemRecord> item, bool pause);
    ScriptRuntime::IEnumerator DelayedRefresh();
    ScriptRuntime::IEnumerator DelayedRebuild();
    ScriptRuntime::IEnumerator StartSequence();
    // Asks every listed card to refresh itself (its pressed button let go, its visibility by
    // height); the mission list's scrolling runs it.
    void RefreshCards();
    // The item's description, naming its linked record (another unlockable item) when it has
    // one; a linked record that is missing names nothing and is logged.
    static std::string ItemDescription(const UnlockItemRecord& item);

    ScriptRuntime::Ref<NuvroEngine::Animator> hubAnimator;
    ScriptRuntime::Ref<NuvroEngine::GameObject> itemPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> itemPanelAnimator;
    ScriptRuntime::Ref<NuvroEngine::GameObject> itemBackdrop;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> itemSprite;
    ScriptRuntime::Ref<NuvroEngine::Animator> bannerAnimator;
    ScriptRuntime::Ref<NuvroEngine::GameObject> infoPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> infoAnimator;
    ScriptRuntime::Ref<RichText::RichTextBase> infoTitle;
    ScriptRuntime::Ref<RichText::RichTextBase> infoDescription;
    ScriptRuntime::Ref<Sprite2DToolkit::ScrollAreaComponent> missionScroll;
    ScriptRuntime::Ref<CardList> cards;
    ScriptRuntime::Ref<ItemList> shownItems;
    bool busy;
    // Run after the delayed refresh and the delayed rebuild, when set.
    Callback firstCallback;
    Callback secondCallback;

private:
    bool InfoIdle() const;

    int m_ScrollHandler = 0;
};
} // namespace Game::Missions
