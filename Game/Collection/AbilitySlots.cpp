/*
 * Shows a figure's abilities in a row of slots and opens an information popup when a slot is
 * clicked. The list binds to one figure, listens for its changes and refills the slots from the
 * figure's definition, its current abilities and the catalog. Click and change subscriptions are
 * dropped on disable and restored on enable, while the figure stays bound until it is replaced or
 * the list is destroyed. One pooled popup is shared by all slots.
 */
#include "Game/Collection/AbilitySlots.h"

#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/PointerHits/PointerHitQuery.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
using Game::Abilities::AbilityDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

// Cast time wins over a use limit, which wins over stage time. Timed frames have a suffix for both
// states, the others only when marked. Without an ability the mark is ignored.
std::string AbilitySlotItem::FrameName(const Ref<AbilityDefinition>& ability, bool marked)
{
    if (ability == nullptr)
        return kEmptyFrame;
    if (ability->CastTime() > 0.0f)
        return std::string(kTimedFrame) + (marked ? kTimedMarkedSuffix : kTimedUnmarkedSuffix);
    const char* base = kEmptyFrame;
    if (ability->UseLimit() > 0)
        base = kChargedFrame;
    else if (ability->Stages() != nullptr && ability->Stages()->StageTime > 0.0f)
        base = kStagedFrame;
    return std::string(base) + (marked ? kMarkedSuffix : "");
}

void AbilitySlotItem::Set(Ref<AbilityDefinition> ability, bool marked)
{
    // Set before the early return, because the mark can change while the ability stays the same.
    m_Frame->SetSprite(FrameName(ability, marked));
    if (ability.Get() == m_Ability.Get())
        return;
    m_Ability = std::move(ability);
    Refresh();
}

// Fills only pointers that are still null, so repeated calls keep what was already found.
void AbilitySlotItem::TakeToolkitParts()
{
    if (m_Button == nullptr && m_ButtonComponent != nullptr)
        m_Button = &m_ButtonComponent->Item();
    if (m_Frame == nullptr && m_FrameComponent != nullptr)
        m_Frame = &m_FrameComponent->Sprite();
    if (m_Icon == nullptr && m_IconComponent != nullptr)
        m_Icon = &m_IconComponent->Sprite();
}

void AbilitySlotItem::Refresh()
{
    const bool hasAbility = m_Ability != nullptr;
    m_IconObject->SetActive(hasAbility);
    if (hasAbility)
        m_Icon->SetSprite(m_Ability->IconSpriteId());
    m_EmptyMarker->SetActive(!hasAbility);
}

void AbilitySlotList::Subscribe()
{
    // The flag allows one subscription at a time, so each add is matched by one remove.
    if (m_Subscribed || m_Figure.Get() == nullptr || !m_FollowChanges)
        return;
    m_Figure->add_Changed(FigureInstance::ChangedHandler(this, &AbilitySlotList::OnFigureChanged));
    m_Subscribed = true;
}

void AbilitySlotList::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    // Removal builds an equal handler from the same object and method, and needs m_Figure to still
    // be the figure subscribed to.
    m_Figure->remove_Changed(FigureInstance::ChangedHandler(this, &AbilitySlotList::OnFigureChanged));
    m_Subscribed = false;
}

void AbilitySlotList::OnFigureChanged()
{
    if (m_Figure.Get() != nullptr)
        Refresh();
}

void AbilitySlotList::SetFigure(Ref<FigureInstance> figure)
{
    if (figure.Get() == m_Figure.Get())
        return;
    // Must run before m_Figure changes, or the handler would stay on the old figure.
    Unsubscribe();
    m_Figure = std::move(figure);
    // Refresh dereferences the figure, so a null one stops here.
    if (m_Figure.Get() == nullptr)
        return;
    Subscribe();
    Refresh();
}

void AbilitySlotList::Refresh()
{
    FigureInstance& figure = *m_Figure.Get();
    Ref<Game::Figures::FigureDefinition::EntryList> entries = figure.Definition->AbilityEntries();
    Ref<Game::Core::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    Ref<FigureInstance::AbilityList> current = figure.Abilities();
    // Counts the current abilities already shown, separately from the slot index. With entries A,
    // B, C and current abilities C, A, slot 0 shows C, slot 1 stays empty because B is missing,
    // and slot 2 shows A.
    int32_t learned = 0;
    SlotArray& slots = *m_Slots.Get();
    for (int32_t i = 0; i < slots.Length(); ++i)
    {
        // Slots past the definition's entries stay empty.
        Ref<AbilityDefinition> ability;
        if (i < entries->Count() && catalog != nullptr)
            ability = catalog->GetAbility((*entries.Get())[i]->AbilityId);
        if (ability != nullptr && current->Contains(ability) && learned < current->Count())
        {
            Ref<AbilityDefinition> shown = (*current.Get())[learned++];
            slots[i]->Set(shown, FigureInstance::AddAbilityCheck(m_Figure, shown, catalog));
        }
        else
            slots[i]->Set(nullptr, false);
    }
}

void AbilitySlotList::SetButtonsEnabled(bool enabled)
{
    for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
        slot->m_Button->SetEnabled(enabled);
}

void AbilitySlotList::SetInteractable(bool interactable)
{
    SetButtonsEnabled(interactable);
    const Sprite2D::Color tint = interactable ? kActiveTint : kInactiveTint;
    for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
    {
        slot->m_Icon->SetColor(tint);
        slot->m_Frame->SetColor(tint);
    }
}

void AbilitySlotList::OnSlotClicked(const Sprite2D::UIItem& button)
{
    // The clicked button is matched to its slot by address.
    for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
        if (slot->m_Button == &button)
        {
            ShowAbilityPopup(slot);
            return;
        }
}

void AbilitySlotList::ShowAbilityPopup(Ref<AbilitySlotItem> slot)
{
    // Spawned on first use and kept until ClosePopup.
    if (m_Popup == nullptr)
        m_Popup = Game::Core::ObjectPool::Spawn<Game::Abilities::AbilityInfoPopup>(System::String::New(kPopupPath), NuvroEngine::Vector3{0, 0, 0});
    Game::Core::PlayOneShotEffect(kClickSound);
    Ref<AbilityDefinition> ability = slot->Ability();
    // An empty slot, or a second click on the ability already shown, closes the popup.
    if (ability == nullptr || (m_Popup != nullptr && m_Popup->Ability().Get() == ability.Get()))
    {
        ClosePopup();
        return;
    }
    if (m_Popup == nullptr)
        return;
    m_Popup->Set(ability, m_Figure);
    Ref<NuvroEngine::Transform> popup = m_Popup->transform();
    // The local values below are relative to the parent, so the slot is attached first.
    popup->SetParent(slot->transform());
    popup->set_localPosition(kPopupOffset);
    popup->set_localRotation(NuvroEngine::Quaternion::identity());
    popup->set_localScale(NuvroEngine::Vector3{1, 1, 1});
}

void AbilitySlotList::ClosePopup()
{
    if (m_Popup == nullptr)
        return;
    // Emptied before it returns to the pool, so it keeps no ability or figure. Nulling the pointer
    // makes the next click spawn again.
    m_Popup->Set(nullptr, nullptr);
    Game::Core::ObjectPool::Release(m_Popup->gameObject());
    m_Popup = nullptr;
}

void AbilitySlotList::Start()
{
    // Update looks for buttons on this layer. At least one slot must exist.
    m_PointerLayer = (*m_Slots.Get())[0]->gameObject()->layer();
}

void AbilitySlotList::OnEnable()
{
    // The empty check prevents double subscription. Each id is stored with its button so OnDisable
    // can remove exactly that handler.
    if (m_ClickSubscriptions.empty() && m_Slots.Get() != nullptr)
        for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
            if (slot->m_Button != nullptr)
                m_ClickSubscriptions.push_back({slot->m_Button, slot->m_Button->OnClickWithItem.Add([this](Sprite2D::UIItem& item) { OnSlotClicked(item); })});
    // A list enabled again while bound follows its figure again, from what it is now.
    if (m_Figure.Get() != nullptr && m_FollowChanges && !m_Subscribed)
    {
        Subscribe();
        Refresh();
    }
}

void AbilitySlotList::OnDisable()
{
    for (const ClickSubscription& subscription : m_ClickSubscriptions)
        subscription.button->OnClickWithItem.Remove(subscription.id);
    m_ClickSubscriptions.clear();
    // m_Figure is kept, which lets OnEnable subscribe again.
    Unsubscribe();
}

void AbilitySlotList::Update()
{
    if (m_Popup == nullptr)
        return;
    Game::Toolkits::PointerHitQuery& query = Game::Toolkits::PointerHitQuery::Instance();
    if (!query.PrimaryReleased())
        return;
    const Sprite2D::UIItem* button = query.ButtonUnderPointer(m_PointerLayer);
    // A release over one of the list's own buttons is left to the click handler. Closing here too
    // would make a second click reopen the popup instead of closing it.
    if (button != nullptr)
        for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
            if (slot->m_Button == button)
                return;
    ClosePopup();
}

void AbilitySlotList::OnDestroy()
{
    // Comes before the figure is cleared, since unsubscribing uses it. Running it after an earlier
    // disable does nothing more.
    OnDisable();
    m_Figure = nullptr;
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::AbilitySlotItem, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AbilitySlotItem")
{
    using Game::Collection::AbilitySlotItem;
    c.Field("iconObject", &AbilitySlotItem::m_IconObject);
    c.Field("emptyMarker", &AbilitySlotItem::m_EmptyMarker);
    c.Field("ability", &AbilitySlotItem::m_Ability);
    // Scripts set the components here, and TakeToolkitParts derives the working pointers from
    // them.
    c.Field("button", &AbilitySlotItem::m_ButtonComponent);
    c.Field("frame", &AbilitySlotItem::m_FrameComponent);
    c.Field("icon", &AbilitySlotItem::m_IconComponent);
    c.Method("get_Ability", &AbilitySlotItem::Ability);
    c.Method("Awake", &AbilitySlotItem::Awake);
    c.Method("Refresh", &AbilitySlotItem::Refresh);
}

NUVRO_SCRIPT_CLASS(Game::Collection::AbilitySlotList, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AbilitySlotList")
{
    using Game::Collection::AbilitySlotList;
    c.Field("slots", &AbilitySlotList::m_Slots);
    c.Field("followChanges", &AbilitySlotList::m_FollowChanges);
    c.Field("popup", &AbilitySlotList::m_Popup);
    c.Field("pointerLayer", &AbilitySlotList::m_PointerLayer);
    c.Field("figure", &AbilitySlotList::m_Figure);
    c.Method("ctor", &AbilitySlotList::ctor);
    c.Method("SetFigure", &AbilitySlotList::SetFigure);
    c.Method("get_Figure", &AbilitySlotList::Figure);
    // Shares SetFigure, so assigning the property also resubscribes and refreshes.
    c.Method("set_Figure", &AbilitySlotList::SetFigure);
    c.Method("Refresh", &AbilitySlotList::Refresh);
    c.Method("SetButtonsEnabled", &AbilitySlotList::SetButtonsEnabled);
    c.Method("SetInteractable", &AbilitySlotList::SetInteractable);
    c.Method("ClosePopup", &AbilitySlotList::ClosePopup);
    c.Method("Start", &AbilitySlotList::Start);
    c.Method("OnEnable", &AbilitySlotList::OnEnable);
    c.Method("OnDisable", &AbilitySlotList::OnDisable);
    c.Method("Update", &AbilitySlotList::Update);
    c.Method("OnDestroy", &AbilitySlotList::OnDestroy);
}
