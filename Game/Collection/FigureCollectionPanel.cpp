/*
 * Turns the hub's events into what the figure list shows. Tab changes, sort clicks and a closed
 * stack go through Refresh, which filters or sorts a copy of the player's owned figures for the
 * selected tab and hands it to the list; the list calls back here to bind its cards. FilterId,
 * LevelReverse and NewOrderToggle carry the opened stack and the sort directions from one refresh
 * to the next. Refresh does nothing until SetPlayerData has bound the data.
 */
#include "Game/Collection/FigureCollectionPanel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Collection
{
using Game::Figures::FigureDefinition;
using ScriptRuntime::Ref;
using Sprite2DToolkit::ToggleGroupComponent;

namespace
{
// Gives the sorts a list of their own, so the player's owned list keeps its order. A null source
// yields an empty list, and the figures themselves are shared.
Ref<FigureList> CopyOf(const Ref<FigureList>& owned)
{
    Ref<FigureList> copy = ScriptRuntime::New<FigureList>();
    for (int32_t i = 0; owned.Get() != nullptr && i < owned->Count(); ++i)
        copy->Add((*owned)[i]);
    return copy;
}

// Sorts the list by a key each figure's is worked out for once, ascending.
template<typename Key>
void SortList(const Ref<FigureList>& list, Key key)
{
    struct Entry
    {
        int64_t key;
        Game::Figures::FigureInstance* figure;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(list->Count()));
    // A null slot takes key 0 and is sorted with the rest: it lands last among negated levels such
    // as -5 and -2, but first among plain ones.
    for (int32_t i = 0; i < list->Count(); ++i)
        entries.push_back(Entry{(*list)[i] != nullptr ? key(*(*list)[i]) : 0, (*list)[i].Get()});
    // std::sort keeps no order among equal keys, so two figures of the same level may come out
    // either way round.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i].Get() != entries[static_cast<size_t>(i)].figure)
            (*list)[i] = FigureRef(entries[static_cast<size_t>(i)].figure);
}

void BySortOrder(const Ref<FigureList>& list)
{
    SortList(list, [](const Game::Figures::FigureInstance& figure) -> int64_t {
        return figure.Definition != nullptr ? figure.Definition->CollectionNumber : 0;
    });
}

// Unseen first, newest (highest serial) first; reversed: seen first, oldest first.
void ByNewOrder(const Ref<FigureList>& list, bool reverse)
{
    // Packs both criteria into one number: bit 32 parts seen from unseen and the serial orders
    // each half. With 4 and 2 unseen, 3 and 1 seen, the keys are -4, -2, 2^32-3 and 2^32-1, so the
    // order is 4, 2, 3, 1. Reversed, the seen have 1 and 3, the unseen 2^32+2 and 2^32+4, which
    // gives 1, 3, 2, 4.
    SortList(list, [reverse](const Game::Figures::FigureInstance& figure) -> int64_t {
        // Held in 64 bits because shifting a 32-bit int by 32 is undefined.
        const int64_t seen = figure.IsSeen() ? 1 : 0;
        const int64_t serial = figure.Value();
        return reverse ? ((1 - seen) << 32) + serial : (seen << 32) - serial;
    });
}

// Highest level first; reversed, lowest first.
void ByLevel(const Ref<FigureList>& list, bool reverse)
{
    // The sort is ascending, so levels 2, 5, 3 become -2, -5, -3 and come out as 5, 3, 2. Widening
    // before the minus keeps the lowest 32-bit value from overflowing.
    SortList(list, [reverse](const Game::Figures::FigureInstance& figure) -> int64_t { return reverse ? figure.ValueA() : -int64_t{figure.ValueA()}; });
}

Ref<FigureCard> AsCard(const Ref<CollectionCard>& card) { return Ref<FigureCard>(dynamic_cast<FigureCard*>(card.Get())); }

void PlayEffect(const char* name, float delay)
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
        sounds->Play(Game::Core::SoundPlayRequest{name, Game::Core::SoundGroup::EffectsGroup, "", false, false, true, 1.0f, delay});
}

void SetItemInput(const Ref<ToggleGroupComponent>& group, bool on)
{
    for (int32_t i = 0; group != nullptr && group->m_Toggles != nullptr && i < group->m_Toggles->Length(); ++i)
        if (const Ref<Sprite2DToolkit::ToggleButtonComponent>& toggle = (*group->m_Toggles)[i]; toggle != nullptr)
            if (Ref<Sprite2DToolkit::UIItemComponent> item = toggle->GetComponent<Sprite2DToolkit::UIItemComponent>(); item != nullptr)
                item->Item().SetEnabled(on);
}

// Tints the sprite or text on the part's game object.
void Tint(const FigureCard::GameObjectRef& part, Sprite2D::Color colour)
{
    if (part == nullptr)
        return;
    if (Ref<Sprite2DToolkit::SpriteComponent> sprite = part->GetComponent<Sprite2DToolkit::SpriteComponent>(); sprite != nullptr)
        sprite->Sprite().SetColor(colour);
    if (Ref<Sprite2DToolkit::TextMeshComponent> text = part->GetComponent<Sprite2DToolkit::TextMeshComponent>(); text != nullptr)
        text->Text().SetColor(colour);
}

// Colours one fixed set of parts, so RevealCard can blank and restore the same ones. The picture
// is not among them; RevealCard switches its game object instead.
void TintCard(FigureCard& card, Sprite2D::Color colour)
{
    for (const FigureCard::GameObjectRef& part : {card.m_TeamMark, card.m_XpBarBackground, card.m_XpBarObject, card.m_LevelTextObject, card.m_Overlay, card.m_FavouriteStar,
                                                  card.m_EquippedIconObject, card.m_NewBadge, card.m_CountBadge})
        Tint(part, colour);
    if (card.m_LevelText != nullptr)
        card.m_LevelText->SetColor(colour);
    if (card.m_EquippedIcon != nullptr)
        card.m_EquippedIcon->SetColor(colour);
    if (card.m_CountText != nullptr)
        card.m_CountText->SetColor(colour);
}

// Plays the appear state from a fraction of its length: RevealCard passes 0 to run it from the
// start, RevealOrEnd passes 1 to put the card in its end pose at once.
void PlayAppear(FigureCard& card, float normalizedTime)
{
    if (Ref<NuvroEngine::Animator> animator = card.GetComponent<NuvroEngine::Animator>(); animator != nullptr)
        animator->Play(System::String::New(FigureCollectionPanel::kAppearState), 0, normalizedTime);
}
} // namespace

void FigureCollectionPanel::Start()
{
    // Set before the refresh below, because that refills the pages and cards are bound through
    // these callbacks, one for single figures and one for stacks.
    if (m_FigureList != nullptr)
        m_FigureList->SetPopulateCallbacks(DragSlotController::PopulateCardCallback(this, &FigureCollectionPanel::BindInstanceCard),
                                           DragSlotController::PopulateStackCardCallback(this, &FigureCollectionPanel::BindStackCard));
    Refresh(m_Tabs, false);
}

// Hooks the parts that are set at this moment; one assigned later is not hooked until the next
// enable. The toolkit events hand out an id for OnDisable to remove by, while the list and the
// category bar take a handler out by an equal object and method.
void FigureCollectionPanel::OnEnable()
{
    if (m_FigureList != nullptr)
    {
        m_FigureList->add_DragEnded(ScriptRuntime::Event<CardRef>::Handler(this, &FigureCollectionPanel::OnCardDropped));
        m_FigureList->add_DragStarted(ScriptRuntime::Event<CardRef>::Handler(this, &FigureCollectionPanel::OnCardDragStarted));
        m_FigureList->add_StackOpened(ScriptRuntime::Event<int32_t>::Handler(this, &FigureCollectionPanel::ShowStackOf));
    }
    if (m_Tabs != nullptr)
        m_TabChangeId = m_Tabs->OnChange.Add([this](ToggleGroupComponent& tabs) { OnTabChanged(Ref<ToggleGroupComponent>(&tabs)); });
    if (m_CategoryBar != nullptr)
        m_CategoryBar->add_ValueChanged(Game::Map::CategoryFilterBar::ValueHandler(this, &FigureCollectionPanel::OnCategoryChanged));
    // Only the all and category tabs can show an opened stack, which a click on the selected tab's
    // own button closes.
    if (m_AllTabButton != nullptr)
        m_AllTabClickId = m_AllTabButton->Item().OnClickWithItem.Add([this](Sprite2D::UIItem& item) { OnTabButtonClicked(item); });
    if (m_CategoryTabButton != nullptr)
        m_CategoryTabClickId = m_CategoryTabButton->Item().OnClickWithItem.Add([this](Sprite2D::UIItem& item) { OnTabButtonClicked(item); });
}

void FigureCollectionPanel::OnDisable()
{
    if (m_FigureList != nullptr)
    {
        m_FigureList->remove_DragEnded(ScriptRuntime::Event<CardRef>::Handler(this, &FigureCollectionPanel::OnCardDropped));
        m_FigureList->remove_DragStarted(ScriptRuntime::Event<CardRef>::Handler(this, &FigureCollectionPanel::OnCardDragStarted));
        m_FigureList->remove_StackOpened(ScriptRuntime::Event<int32_t>::Handler(this, &FigureCollectionPanel::ShowStackOf));
    }
    if (m_Tabs != nullptr && m_TabChangeId != 0)
        m_Tabs->OnChange.Remove(m_TabChangeId);
    if (m_CategoryBar != nullptr)
        m_CategoryBar->remove_ValueChanged(Game::Map::CategoryFilterBar::ValueHandler(this, &FigureCollectionPanel::OnCategoryChanged));
    if (m_AllTabButton != nullptr && m_AllTabClickId != 0 && m_AllTabButton->m_Item != nullptr)
        m_AllTabButton->m_Item->OnClickWithItem.Remove(m_AllTabClickId);
    if (m_CategoryTabButton != nullptr && m_CategoryTabClickId != 0 && m_CategoryTabButton->m_Item != nullptr)
        m_CategoryTabButton->m_Item->OnClickWithItem.Remove(m_CategoryTabClickId);
    m_TabChangeId = m_AllTabClickId = m_CategoryTabClickId = 0;
    // Sort handlers come from a refresh, not from OnEnable, so the next refresh of the new or
    // level tab hooks them again.
    DetachSortButtons();
}

void FigureCollectionPanel::OnDestroy()
{
    // Must come before the reference is dropped, since the handler is removed through
    // m_PlayerData.
    UnsubscribeTeam();
    m_PlayerData = nullptr;
}

void FigureCollectionPanel::SetPlayerData(PlayerDataRef data)
{
    Refresh(m_Tabs, false);
    // Binding the same data again stops here, so the team handler is not added a second time.
    if (data.Get() == m_PlayerData.Get())
        return;
    // Both helpers work on whatever m_PlayerData holds, so the old data loses the handler before
    // the assignment and the new data gains it after.
    UnsubscribeTeam();
    m_PlayerData = std::move(data);
    SubscribeTeam();
    OnTeamChanged();
}

void FigureCollectionPanel::SubscribeTeam()
{
    if (m_PlayerData != nullptr)
        m_PlayerData->add_TeamChanged(Game::Figures::PlayerData::TeamChangedHandler(this, &FigureCollectionPanel::OnTeamChanged));
}

void FigureCollectionPanel::UnsubscribeTeam()
{
    if (m_PlayerData != nullptr)
        m_PlayerData->remove_TeamChanged(Game::Figures::PlayerData::TeamChangedHandler(this, &FigureCollectionPanel::OnTeamChanged));
}

// The listed figures stay the same; refilling binds the cards again, and BindInstanceCard then
// asks anew who is in the team.
void FigureCollectionPanel::OnTeamChanged()
{
    if (m_FigureList != nullptr)
        m_FigureList->RefillPages();
}

void FigureCollectionPanel::ClearFigureFilter()
{
    FilterId = kNoFilter;
    Refresh(m_Tabs, false);
}

void FigureCollectionPanel::SetTabsInteractable(bool on) { SetItemInput(m_Tabs, on); }

void FigureCollectionPanel::SetCategoryTabsInteractable(bool on) { SetItemInput(m_CategoryTabs, on); }

// Reads m_PlayerData without a test, so callers must check it first. Figures without a definition
// have no category and are left out.
Ref<FigureList> FigureCollectionPanel::OwnedOfCategory(int32_t category) const
{
    Ref<FigureList> list = ScriptRuntime::New<FigureList>();
    const Ref<FigureList> owned = m_PlayerData->CollectionB();
    for (int32_t i = 0; owned.Get() != nullptr && i < owned->Count(); ++i)
        if (const FigureRef& figure = (*owned)[i]; figure != nullptr && figure->Definition != nullptr && figure->Definition->ValueA() == category)
            list->Add(figure);
    BySortOrder(list);
    return list;
}

void FigureCollectionPanel::ShowOneByOne(const Ref<FigureList>& list)
{
    if (m_FigureList != nullptr)
        m_FigureList->SetItems(list, CardGridMode::Figures, true, true);
}

// Sets both ids back to 0, which the reattach coroutines take as the sign that a button is free.
void FigureCollectionPanel::DetachSortButtons()
{
    if (m_LevelSortButton != nullptr && m_LevelSortId != 0 && m_LevelSortButton->m_Item != nullptr)
        m_LevelSortButton->m_Item->OnClickWithItem.Remove(m_LevelSortId);
    if (m_NewSortButton != nullptr && m_NewSortId != 0 && m_NewSortButton->m_Item != nullptr)
        m_NewSortButton->m_Item->OnClickWithItem.Remove(m_NewSortId);
    m_LevelSortId = m_NewSortId = 0;
}

// Tab changes pass false for reverse, so a tab opens in its standard order; the sort clicks pass
// the new direction. The other tabs ignore the flag.
void FigureCollectionPanel::Refresh(Ref<ToggleGroupComponent> tabs, bool reverse)
{
    if (m_PlayerData == nullptr)
        return;
    if (m_CategoryBar != nullptr)
        m_CategoryBar->gameObject()->SetActive(false);
    DetachSortButtons();
    const Ref<FigureList> owned = m_PlayerData->CollectionB();
    Ref<FigureList> list;
    // With no tab group or an unlisted index the list stays null; the item step after the switch
    // is then skipped and the pages are only refilled.
    switch (tabs != nullptr ? tabs->SelectedIndex() : -1)
    {
    case kAllTab:
        list = CopyOf(owned);
        BySortOrder(list);
        break;
    case kCategoryTab:
        if (m_CategoryBar != nullptr)
            m_CategoryBar->gameObject()->SetActive(true);
        list = OwnedOfCategory(m_CategoryBar != nullptr ? m_CategoryBar->get_Value() : Game::Map::CategoryFilterBar::kInitialCategory);
        break;
    case kNewTab:
        list = CopyOf(owned);
        ByNewOrder(list, reverse);
        ShowOneByOne(list);
        // The handler was taken off above and comes back a frame later, so the button ignores
        // clicks in between.
        StartCoroutine(ReattachNewSortButton());
        // Forgets the level tab's direction, so the first click there after coming back gives
        // lowest first.
        LevelReverse = false;
        break;
    case kLevelTab:
        list = CopyOf(owned);
        ByLevel(list, reverse);
        ShowOneByOne(list);
        StartCoroutine(ReattachLevelSortButton());
        // LevelReverse is left alone here because the click that led to this refresh may just have
        // set it; if it were cleared, every level click would sort lowest first.
        NewOrderToggle = false;
        break;
    case kFavouritesTab:
        list = ScriptRuntime::New<FigureList>();
        for (int32_t i = 0; owned.Get() != nullptr && i < owned->Count(); ++i)
            if ((*owned)[i] != nullptr && (*owned)[i]->IsFavourite())
                list->Add((*owned)[i]);
        ShowOneByOne(list);
        LevelReverse = NewOrderToggle = false;
        break;
    default:
        break;
    }
    const int32_t tab = tabs != nullptr ? tabs->SelectedIndex() : -1;
    if ((tab == kAllTab || tab == kCategoryTab) && m_FigureList != nullptr)
    {
        if (FilterId == kNoFilter)
            m_FigureList->SetItems(list, CardGridMode::Grouped, true, true);
        else
        {
            // An opened stack lists the copies of one definition one by one. They are picked from
            // the tab's own list, so on the category tab they must also belong to the chosen
            // category. Changing tabs does not clear the id, so the stack is open again on return.
            Ref<FigureList> copies = ScriptRuntime::New<FigureList>();
            for (int32_t i = 0; i < list->Count(); ++i)
                if (const FigureRef& figure = (*list)[i]; figure->Definition != nullptr && figure->Definition->Id == FilterId)
                    copies->Add(figure);
            m_FigureList->SetItems(copies, CardGridMode::Figures, false, false);
            m_FigureList->HookBackButton();
        }
        LevelReverse = NewOrderToggle = false;
    }
    if (m_FigureList != nullptr)
        m_FigureList->RefillPages();
}

void FigureCollectionPanel::OnCategoryChanged(int32_t)
{
    if (m_PlayerData == nullptr || m_FigureList == nullptr)
        return;
    m_FigureList->SetItems(OwnedOfCategory(m_CategoryBar != nullptr ? m_CategoryBar->get_Value() : Game::Map::CategoryFilterBar::kInitialCategory), CardGridMode::Grouped, true, true);
}

void FigureCollectionPanel::OnTabButtonClicked(Sprite2D::UIItem& item)
{
    const Ref<Sprite2DToolkit::ToggleButtonComponent> selected = m_Tabs != nullptr ? m_Tabs->SelectedToggle() : nullptr;
    const Ref<Sprite2DToolkit::UIItemComponent> selectedItem = selected != nullptr ? selected->GetComponent<Sprite2DToolkit::UIItemComponent>() : nullptr;
    // Goes on only if the clicked item is the selected tab's own, compared by address, and the
    // list is out of grouped mode. Otherwise there is no stack to close.
    if (selectedItem == nullptr || &selectedItem->Item() != &item || m_FigureList == nullptr || m_FigureList->get_Mode() == CardGridMode::Grouped)
        return;
    m_FigureList->UnhookBackButton();
    FilterId = kNoFilter;
    Refresh(m_Tabs, false);
}

void FigureCollectionPanel::OnLevelSortClicked()
{
    // Refresh keeps this flag on the level tab, so clicks alternate: true for lowest first, then
    // false for highest first.
    LevelReverse = !LevelReverse;
    NuvroEngine::Debug::Log(System::String::New(kLevelSortLog));
    Refresh(m_Tabs, LevelReverse);
}

void FigureCollectionPanel::OnNewSortClicked()
{
    NewOrderToggle = !NewOrderToggle;
    NuvroEngine::Debug::Log(System::String::New(kNewSortLog));
    // The flag goes in negated. The first click turns it from false to true, so reverse is false
    // and the order stays newest first; the second turns it back, so reverse is true and the
    // oldest seen figure leads.
    Refresh(m_Tabs, !NewOrderToggle);
}

ScriptRuntime::IEnumerator FigureCollectionPanel::ReattachLevelSortButton()
{
    co_yield nullptr;
    // Refreshes in one frame start one of these each; the button takes one handler.
    if (m_LevelSortButton != nullptr && m_LevelSortId == 0)
        m_LevelSortId = m_LevelSortButton->Item().OnClickWithItem.Add([this](Sprite2D::UIItem&) { OnLevelSortClicked(); });
}

// As for the level button, the test for id 0 lets only the first of several waiting coroutines add
// a handler.
ScriptRuntime::IEnumerator FigureCollectionPanel::ReattachNewSortButton()
{
    co_yield nullptr;
    if (m_NewSortButton != nullptr && m_NewSortId == 0)
        m_NewSortId = m_NewSortButton->Item().OnClickWithItem.Add([this](Sprite2D::UIItem&) { OnNewSortClicked(); });
}

void FigureCollectionPanel::RevealOrEnd(const Ref<FigureCard>& card, bool animate)
{
    if (animate)
        StartCoroutine(RevealCard(card));
    else
        PlayAppear(*card, 1.0f);
}

void FigureCollectionPanel::BindInstanceCard(CardRef card, FigureRef figure, bool animate)
{
    const Ref<FigureCard> figureCard = AsCard(card);
    if (figureCard == nullptr)
        return;
    figureCard->SetInstance(figure);
    // State 1 marks a figure in the player's team. It is worked out at every bind, so refilling
    // the pages is enough to update the marks.
    figureCard->SetState(m_PlayerData != nullptr && m_PlayerData->IsInTeam(figure) ? 1 : 0);
    RevealOrEnd(figureCard, animate);
}

void FigureCollectionPanel::BindStackCard(CardRef card, Ref<FigureDefinition> definition, int32_t count, bool animate)
{
    const Ref<FigureCard> figureCard = AsCard(card);
    if (figureCard == nullptr)
        return;
    figureCard->SetStack(definition, count);
    // A stack stands for several copies, so it shows no team mark even if one of them is in the
    // team.
    figureCard->SetState(0);
    RevealOrEnd(figureCard, animate);
}

// Keeps the card blank for one frame, then shows it and starts the appear state. The card is taken
// by value because the coroutine runs on after its caller has returned.
ScriptRuntime::IEnumerator FigureCollectionPanel::RevealCard(Ref<FigureCard> card)
{
    const Ref<Sprite2DToolkit::SpriteComponent> picture = card->m_PictureComponent;
    if (picture != nullptr)
        picture->gameObject()->SetActive(false);
    TintCard(*card, Sprite2D::Color{0.0f, 0.0f, 0.0f, 0.0f});
    co_yield nullptr;
    if (picture != nullptr)
        picture->gameObject()->SetActive(true);
    // White at full alpha restores the parts; a tint they had before is not kept.
    TintCard(*card, Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f});
    PlayAppear(*card, 0.0f);
}

void FigureCollectionPanel::OnCardDropped(CardRef card)
{
    const Ref<FigureCard> figureCard = AsCard(card);
    const FigureRef figure = figureCard != nullptr ? figureCard->Instance() : nullptr;
    if (figure == nullptr || figure->Definition == nullptr || !figure->Definition->get_TeamEligible() || m_PlayerData == nullptr)
        return;
    NuvroEngine::Vector3 point = card->transform()->position();
    // The list and the team area are drawn by different cameras, so the point goes through screen
    // space from one world to the other. If either camera is missing, the card's own position is
    // used.
    if (m_FigureList != nullptr && m_FigureList->DragCamera != nullptr && m_TeamCamera != nullptr)
        point = m_TeamCamera->ScreenToWorldPoint(m_FigureList->DragCamera->WorldToScreenPoint(point));
    // A layer the project lacks (-1) has no drop zone.
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kDropZoneLayer));
    // The query takes a bit mask, so layer 9 becomes 512, and the unsigned 1 lets layer 31 be
    // shifted without overflow. Null stands for no hits in the loop below.
    const Ref<ScriptRuntime::Array<Ref<NuvroEngine::Collider2D>>> hits =
        layer >= 0 && layer < 32 ? NuvroEngine::Physics2D::OverlapPointAll(NuvroEngine::Vector2{point.x, point.y}, int32_t(1u << layer)) : nullptr;
    for (int32_t i = 0; hits != nullptr && i < hits->Length(); ++i)
    {
        const Ref<NuvroEngine::Collider2D>& hit = (*hits)[i];
        // The layer alone is not enough, the collider's object needs a TeamDropZone too. With five
        // in the team the figure becomes the sixth; with six the drop is ignored.
        if (hit == nullptr || hit->GetComponent<TeamDropZone>() == nullptr || m_PlayerData->get_CollectionA()->Count() > 5)
            continue;
        m_PlayerData->AddToTeam(figure);
        PlayEffect(kDropSound, 0.0f);
        // Stops at the first zone, so overlapping zones add the figure once.
        return;
    }
}

void FigureCollectionPanel::OnCardDragStarted(CardRef) { PlayEffect(kPickUpSound, kPickUpDelay); }
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::TeamDropZone, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TeamDropZone")
{
}

// The names are plain strings, so a member renamed in C++ keeps its old script name until its
// string is changed too.
NUVRO_SCRIPT_CLASS(Game::Collection::FigureCollectionPanel, Game::Collection::FigureListPanel, "Game.Collection.dll", "Game.Collection", "FigureCollectionPanel")
{
    using Game::Collection::FigureCollectionPanel;
    // For state of the running panel, which is not stored with the scene references above.
    constexpr int32_t kRunTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_FigureList", &FigureCollectionPanel::m_FigureList);
    c.Field("m_Tabs", &FigureCollectionPanel::m_Tabs);
    c.Field("m_CategoryTabs", &FigureCollectionPanel::m_CategoryTabs);
    c.Field("m_CategoryBar", &FigureCollectionPanel::m_CategoryBar);
    c.Field("m_AllTabButton", &FigureCollectionPanel::m_AllTabButton);
    c.Field("m_CategoryTabButton", &FigureCollectionPanel::m_CategoryTabButton);
    c.Field("m_LevelSortButton", &FigureCollectionPanel::m_LevelSortButton);
    c.Field("m_NewSortButton", &FigureCollectionPanel::m_NewSortButton);
    c.Field("m_TeamCamera", &FigureCollectionPanel::m_TeamCamera);
    c.Field("LevelReverse", &FigureCollectionPanel::LevelReverse, kRunTime);
    c.Field("NewOrderToggle", &FigureCollectionPanel::NewOrderToggle, kRunTime);
    c.Field("FilterId", &FigureCollectionPanel::FilterId, kRunTime);
    c.Field("m_PlayerData", &FigureCollectionPanel::m_PlayerData, kRunTime);
    c.Method("Start", &FigureCollectionPanel::Start);
    c.Method("OnEnable", &FigureCollectionPanel::OnEnable);
    c.Method("OnDisable", &FigureCollectionPanel::OnDisable);
    c.Method("OnDestroy", &FigureCollectionPanel::OnDestroy);
    c.Method("SetPlayerData", &FigureCollectionPanel::SetPlayerData);
    c.Method("get_PlayerData", &FigureCollectionPanel::get_PlayerData);
    c.Method("set_PlayerData", &FigureCollectionPanel::set_PlayerData);
    c.Method("ClearFigureFilter", &FigureCollectionPanel::ClearFigureFilter);
    c.Method("SetTabsInteractable", &FigureCollectionPanel::SetTabsInteractable);
    c.Method("SetCategoryTabsInteractable", &FigureCollectionPanel::SetCategoryTabsInteractable);
    c.Method("Refresh", &FigureCollectionPanel::Refresh);
    c.Method("OnCategoryChanged", &FigureCollectionPanel::OnCategoryChanged);
    c.Method("OnLevelSortClicked", &FigureCollectionPanel::OnLevelSortClicked);
    c.Method("OnNewSortClicked", &FigureCollectionPanel::OnNewSortClicked);
    c.Method("OnCardDropped", &FigureCollectionPanel::OnCardDropped);
    c.Method("OnCardDragStarted", &FigureCollectionPanel::OnCardDragStarted);
    c.Method("ShowStackOf", &FigureCollectionPanel::ShowStackOf);
    c.Method("OnTeamChanged", &FigureCollectionPanel::OnTeamChanged);
    c.Method("BindInstanceCard", &FigureCollectionPanel::BindInstanceCard);
    c.Method("BindStackCard", &FigureCollectionPanel::BindStackCard);
    c.Method("RevealCard", &FigureCollectionPanel::RevealCard);
    c.Method("ReattachLevelSortButton", &FigureCollectionPanel::ReattachLevelSortButton);
    c.Method("ReattachNewSortButton", &FigureCollectionPanel::ReattachNewSortButton);
}
