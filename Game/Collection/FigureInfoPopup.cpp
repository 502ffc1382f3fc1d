/*
 * Binds one figure to a set of already placed toolkit parts and keeps two sub-pop-ups, the ability
 * pop-up and the type panel, from being open together. SetFigure stores the figure, closes both
 * and lets Refresh push its data into labels, slots and icons. Taps arrive through handlers that
 * OnEnable adds and OnDisable removes, and lead to OnSlotClicked or ToggleTypePanel. Both
 * sub-pop-ups share a single tap blocker and a single press subscription, so one must be closed
 * before the other is opened. Awake has to fill in the toolkit parts before OnEnable subscribes,
 * because a missing button gets no handler.
 */
#include "Game/Collection/FigureInfoPopup.h"

#include <string>

#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using Game::Abilities::AbilityDefinition;
using Game::Figures::FigureInstance;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// The toolkit camera's screen pixels of a world point and back; z is kept.
Vector3 WorldToScreen(const Sprite2D::ToolkitCamera& camera, Vector3 world)
{
    const Sprite2D::Rect view = camera.ViewRect();
    const float unitsPerPixel = camera.WorldUnitsPerPixel();
    return Vector3{(world.x - view.x) / unitsPerPixel, (world.y - view.y) / unitsPerPixel, world.z};
}

// Inverse of WorldToScreen for the same camera state, so a world point taken there and back
// differs by rounding at most.
Vector3 ScreenToWorld(const Sprite2D::ToolkitCamera& camera, Vector3 screen)
{
    const Sprite2D::Rect view = camera.ViewRect();
    const float unitsPerPixel = camera.WorldUnitsPerPixel();
    return Vector3{view.x + screen.x * unitsPerPixel, view.y + screen.y * unitsPerPixel, screen.z};
}

// Exact comparison without tolerance: the smallest movement counts as a new position.
bool SamePosition(Vector3 a, Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

// Figures are compared by identity, so a bound figure whose data changed needs Refresh instead.
// Null closes the sub-pop-ups but leaves the old labels and icons, since Refresh needs a figure.
void FigureInfoPopup::SetFigure(Ref<FigureInstance> figure)
{
    if (figure.Get() == m_Figure.Get())
        return;
    m_Figure = std::move(figure);
    CloseAbilityPopup();
    CloseTypePanel();
    if (m_Figure.Get() != nullptr)
        Refresh();
}

void FigureInfoPopup::SetButtonsEnabled(bool enabled)
{
    // Needs each slot, its button and the info button to be in place. The tap blocker is not
    // switched.
    for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
        slot->m_Button->SetEnabled(enabled);
    m_InfoButton->SetEnabled(enabled);
}

void FigureInfoPopup::Refresh()
{
    FigureInstance& figure = *m_Figure.Get();
    for (int32_t i = 0; i < 4; ++i)
    {
        // Label order differs from stat numbering: the third label shows stat 4 and the fourth
        // stat 3. Each total is the level's value plus the definition's bonus, for example 20 + 1
        // = 21.
        const int32_t type = kStatOrder[i];
        m_StatLabels[i]->SetText(std::to_string(figure.GetStatAtLevel(type) + figure.Definition->GetStatBonus(type)));
    }

    Ref<FigureInstance::AbilityList> abilities = figure.Abilities();
    Ref<Game::Core::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    AbilitySlotList::SlotArray& slots = *m_Slots.Get();
    // The loop runs over slots, not abilities: spare slots are emptied of the previous figure's
    // abilities, and abilities beyond the last slot are not shown.
    for (int32_t i = 0; i < slots.Length(); ++i)
    {
        if (i < abilities->Count())
        {
            Ref<AbilityDefinition> ability = (*abilities.Get())[i];
            slots[i]->Set(ability, FigureInstance::AddAbilityCheck(m_Figure, ability, catalog));
        }
        else
            slots[i]->Set(nullptr, false);
    }

    m_TypeIcon->SetSprite(Game::Map::TypeMatchupPanel::TypeSpriteName(figure.Definition->ValueA()));

    Ref<Game::Items::ItemDefinition> item = figure.EquippedItem();
    if (item == nullptr)
    {
        m_ItemLabel->SetText(Game::Core::LocalizationService::GetText(kNoItemKey));
        // The reference is dropped with the release, so that a pooled icon is no longer touched
        // from here and the next item spawns afresh.
        if (m_ItemIcon != nullptr)
        {
            Game::Core::ObjectPool::Release(m_ItemIcon->gameObject());
            m_ItemIcon = nullptr;
        }
        return;
    }
    m_ItemLabel->SetText(Game::Abilities::AbilityInfoBuilder::BuildItemText(item)->ToUtf8());
    // An icon from the previous figure is reused and only given the new item. If spawning yields
    // nothing, the item text set above still stands.
    if (m_ItemIcon == nullptr)
    {
        m_ItemIcon = Game::Core::ObjectPool::Spawn<Game::Items::ItemIcon>(System::String::New(kItemIconPath), Vector3{0, 0, 0});
        if (m_ItemIcon == nullptr)
            return;
        Game::Core::GameUtils::SetLayerRecursively(m_ItemIcon->gameObject(), m_ItemIconParent->gameObject()->layer());
        Ref<NuvroEngine::Transform> icon = m_ItemIcon->transform();
        // The local position and scale are relative to the parent, so they are reset after the
        // icon is attached.
        icon->SetParent(m_ItemIconParent);
        icon->set_localPosition(Vector3{0, 0, 0});
        icon->set_localScale(Vector3{1, 1, 1});
    }
    m_ItemIcon->SetItem(item);
}

// Makes a press on the blocker call the given close method. An earlier subscription is removed
// first, so one press runs one close; the id 0 stands for no subscription.
void FigureInfoPopup::ShowBlocker(void (FigureInfoPopup::*close)())
{
    if (m_TapBlocker == nullptr)
        return;
    if (m_BlockerPress != 0)
        m_TapBlocker->OnPress.Remove(m_BlockerPress);
    if (m_TapBlockerObject != nullptr)
        m_TapBlockerObject->SetActive(true);
    m_BlockerPress = m_TapBlocker->OnPress.Add([this, close] { (this->*close)(); });
}

// Also reached from the blocker's own press, through the close method, so the handler is removed
// while OnPress is being raised.
void FigureInfoPopup::HideBlocker()
{
    if (m_TapBlocker == nullptr)
        return;
    if (m_BlockerPress != 0)
        m_TapBlocker->OnPress.Remove(m_BlockerPress);
    m_BlockerPress = 0;
    if (m_TapBlockerObject != nullptr)
        m_TapBlockerObject->SetActive(false);
}

void FigureInfoPopup::OnSlotClicked(const Sprite2D::UIItem& button)
{
    // Comes before the slot is looked up, so a tap on an empty slot closes the type panel too.
    CloseTypePanel();
    Ref<AbilitySlotItem> clicked;
    for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
        if (slot->m_Button == &button)
            clicked = slot;
    // An empty slot leaves an open ability pop-up as it is and plays no sound.
    if (clicked == nullptr || clicked->Ability() == nullptr)
        return;
    // The toggle compares abilities, not slots: a tap on the ability already shown closes the
    // pop-up.
    if (m_AbilityPopup->Ability().Get() == clicked->Ability().Get())
        CloseAbilityPopup();
    else
    {
        m_AbilityPopup->Set(clicked->Ability(), m_Figure);
        Ref<NuvroEngine::Transform> popup = m_AbilityPopup->transform();
        const Vector3 own = popup->position();
        // Only x follows the slot. With the slot at x = 3 and the pop-up at (0, 4, 2), it moves to
        // (3, 4, 2).
        popup->set_position(Vector3{clicked->transform()->position().x, own.y, own.z});
        // A pop-up that is already open only changes content and place; its blocker and close
        // handler are still set.
        if (!m_AbilityPopup->gameObject()->activeSelf())
        {
            ShowBlocker(&FigureInfoPopup::CloseAbilityPopup);
            m_AbilityPopup->gameObject()->SetActive(true);
        }
    }
    Game::Core::PlayOneShotEffect(kClickSound);
}

void FigureInfoPopup::CloseAbilityPopup()
{
    // The blocker is shared, so a closed pop-up must not hide it: it may be serving the type
    // panel.
    if (m_AbilityPopup == nullptr || !m_AbilityPopup->gameObject()->activeSelf())
        return;
    HideBlocker();
    m_AbilityPopup->gameObject()->SetActive(false);
    // Forgetting the ability lets the next tap on the same slot open the pop-up again instead of
    // matching the old ability.
    m_AbilityPopup->Set(nullptr, nullptr);
}

void FigureInfoPopup::ToggleTypePanel()
{
    // Has to precede ShowBlocker below, because closing the ability pop-up hides the blocker and
    // removes its handler.
    CloseAbilityPopup();
    if (m_Figure.Get() != nullptr)
        m_TypePanel->SetFigure(m_Figure);
    if (m_TypePanel->gameObject()->activeSelf())
    {
        CloseTypePanel();
        return;
    }
    ShowBlocker(&FigureInfoPopup::CloseTypePanel);
    m_TypePanel->gameObject()->SetActive(true);
}

void FigureInfoPopup::CloseTypePanel()
{
    // Without the active check, each slot tap would take the blocker away from an open ability
    // pop-up, and OnSlotClicked does not show it again for one that is open.
    if (m_TypePanel == nullptr || !m_TypePanel->gameObject()->activeSelf())
        return;
    HideBlocker();
    m_TypePanel->gameObject()->SetActive(false);
}

void FigureInfoPopup::KeepOnScreen()
{
    // A pop-up made from its prefab gets its toolkit camera and the transform it follows
    // from the screen that shows it; until then there is nothing to keep on screen.
    if (m_Camera == nullptr || m_Tracked == nullptr)
        return;
    const Vector3 tracked = m_Tracked->position();
    // Only movement of the tracked transform triggers a new placement; a change of the frame or
    // the screen size alone does not.
    if (SamePosition(tracked, m_LastTracked))
        return;
    m_LastTracked = tracked;
    Vector3 body = m_Body->localPosition();
    // The previous shift is undone before measuring. Otherwise a body still shifted by 1.5 would
    // put a frame at 9 at 10.5 and give a wrong correction.
    body.x = 0.0f;
    m_Body->set_localPosition(body);
    const Vector3 frame = m_FrameTransform->position();
    // The frame is taken as centred on its transform.
    const float halfWidth = m_Frame->Dimensions().x / 2.0f;
    const Vector3 left = WorldToScreen(*m_Camera, Vector3{frame.x - halfWidth, frame.y, frame.z});
    const Vector3 right = WorldToScreen(*m_Camera, Vector3{frame.x + halfWidth, frame.y, frame.z});
    const float screenWidth = static_cast<float>(m_Camera->ScreenWidth());
    Vector3 target;
    Vector3 reference;
    // The left edge is tested first, so a frame too wide for both margins is aligned on the left.
    if (left.x < kEdgeMargin)
    {
        target = ScreenToWorld(*m_Camera, Vector3{kEdgeMargin, left.y, left.z});
        reference = ScreenToWorld(*m_Camera, left);
    }
    else if (right.x > screenWidth - kEdgeMargin)
    {
        target = ScreenToWorld(*m_Camera, Vector3{screenWidth - kEdgeMargin, right.y, right.z});
        reference = ScreenToWorld(*m_Camera, right);
    }
    else
        return;
    // The shift is the world distance between the margin and the frame's edge. At 0.1 units per
    // pixel with the view starting at -10, a left edge at -11 lies at pixel -10; the margin, pixel
    // 5, is at -9.5, so the body moves by 1.5.
    body.x = target.x - reference.x;
    m_Body->set_localPosition(body);
}

void FigureInfoPopup::Awake()
{
    if (m_Frame == nullptr && m_FrameComponent != nullptr)
        m_Frame = &m_FrameComponent->Sprite();
    // Copes with a component array shorter than four and with empty entries; labels given directly
    // are kept.
    if (m_StatLabelComponents.Get() != nullptr)
        for (int32_t i = 0; i < 4 && i < m_StatLabelComponents->Length(); ++i)
            if (m_StatLabels[i] == nullptr && (*m_StatLabelComponents.Get())[i] != nullptr)
                m_StatLabels[i] = &(*m_StatLabelComponents.Get())[i]->Text();
    if (m_TypeIcon == nullptr && m_TypeIconComponent != nullptr)
        m_TypeIcon = &m_TypeIconComponent->Sprite();
    if (m_InfoButton == nullptr && m_InfoButtonComponent != nullptr)
        m_InfoButton = &m_InfoButtonComponent->Item();
    if (m_ItemLabel == nullptr && m_ItemLabelComponent != nullptr)
        m_ItemLabel = &m_ItemLabelComponent->Text();
    if (m_TapBlocker == nullptr && m_TapBlockerComponent != nullptr)
        m_TapBlocker = &m_TapBlockerComponent->Item();
    // The slots' buttons must be known before OnEnable, which skips a slot without one.
    if (m_Slots.Get() != nullptr)
        for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
            if (slot != nullptr)
                slot->TakeToolkitParts();
}

void FigureInfoPopup::Start()
{
    for (NuvroEngine::Component* panel : {static_cast<NuvroEngine::Component*>(m_AbilityPopup.Get()), static_cast<NuvroEngine::Component*>(m_TypePanel.Get())})
    {
        Ref<NuvroEngine::GameObject> object = panel->gameObject();
        if (object->activeSelf())
            object->SetActive(false);
    }
    // Replaces whatever transform was assigned before.
    m_Tracked = transform();
}

void FigureInfoPopup::OnEnable()
{
    // A non-empty list means the handlers are already in place; adding them again would make one
    // tap run twice.
    if (!m_ClickSubscriptions.empty())
        return;
    if (m_Slots.Get() != nullptr)
        for (Ref<AbilitySlotItem>& slot : *m_Slots.Get())
            if (slot->m_Button != nullptr)
                m_ClickSubscriptions.push_back({slot->m_Button, slot->m_Button->OnClickWithItem.Add([this](Sprite2D::UIItem& item) { OnSlotClicked(item); }), false});
    if (m_InfoButton != nullptr)
        m_ClickSubscriptions.push_back({m_InfoButton, m_InfoButton->OnClick.Add([this] { ToggleTypePanel(); }), true});
}

void FigureInfoPopup::OnDisable()
{
    for (const ClickSubscription& subscription : m_ClickSubscriptions)
    {
        // An id is valid only for the event that issued it, so the flag picks the event to remove
        // it from.
        if (subscription.plainClick)
            subscription.button->OnClick.Remove(subscription.id);
        else
            subscription.button->OnClickWithItem.Remove(subscription.id);
    }
    m_ClickSubscriptions.clear();
}

void FigureInfoPopup::OnDestroy()
{
    // After an ordinary disable the list is empty and this does nothing. HideBlocker is still
    // needed, as OnDisable leaves the blocker's handler, which holds this object's pointer.
    OnDisable();
    HideBlocker();
}
} // namespace Game::Collection

// The strings are the names under which the script runtime knows the members, so they must stay as
// they are when a C++ member is renamed.
NUVRO_SCRIPT_CLASS(Game::Collection::FigureInfoPopup, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureInfoPopup")
{
    using Game::Collection::FigureInfoPopup;
    c.Field("body", &FigureInfoPopup::m_Body);
    c.Field("frameTransform", &FigureInfoPopup::m_FrameTransform);
    c.Field("abilitySlots", &FigureInfoPopup::m_Slots);
    c.Field("abilityPopup", &FigureInfoPopup::m_AbilityPopup);
    c.Field("typePanel", &FigureInfoPopup::m_TypePanel);
    c.Field("itemIconParent", &FigureInfoPopup::m_ItemIconParent);
    c.Field("tapBlocker", &FigureInfoPopup::m_TapBlockerObject);
    c.Field("trackedTransform", &FigureInfoPopup::m_Tracked);
    c.Field("lastTrackedPosition", &FigureInfoPopup::m_LastTracked);
    c.Field("itemIcon", &FigureInfoPopup::m_ItemIcon);
    c.Field("figure", &FigureInfoPopup::m_Figure);
    // From here the fields bind the components, not the raw toolkit pointers, which Awake derives
    // from them.
    c.Field("frame", &FigureInfoPopup::m_FrameComponent);
    c.Field("statLabels", &FigureInfoPopup::m_StatLabelComponents);
    c.Field("typeIcon", &FigureInfoPopup::m_TypeIconComponent);
    c.Field("infoButton", &FigureInfoPopup::m_InfoButtonComponent);
    c.Field("itemLabel", &FigureInfoPopup::m_ItemLabelComponent);
    c.Field("tapBlockerButton", &FigureInfoPopup::m_TapBlockerComponent);
    c.Method("SetFigure", &FigureInfoPopup::SetFigure);
    c.Method("get_Figure", &FigureInfoPopup::Figure);
    // The property setter and the plain method share one function, so both skip a figure that is
    // already bound.
    c.Method("set_Figure", &FigureInfoPopup::SetFigure);
    c.Method("Clear", &FigureInfoPopup::Clear);
    c.Method("SetButtonsEnabled", &FigureInfoPopup::SetButtonsEnabled);
    c.Method("ToggleTypePanel", &FigureInfoPopup::ToggleTypePanel);
    c.Method("CloseAbilityPopup", &FigureInfoPopup::CloseAbilityPopup);
    c.Method("CloseTypePanel", &FigureInfoPopup::CloseTypePanel);
    c.Method("Awake", &FigureInfoPopup::Awake);
    c.Method("Start", &FigureInfoPopup::Start);
    c.Method("OnEnable", &FigureInfoPopup::OnEnable);
    c.Method("OnDisable", &FigureInfoPopup::OnDisable);
    c.Method("LateUpdate", &FigureInfoPopup::LateUpdate);
    c.Method("OnDestroy", &FigureInfoPopup::OnDestroy);
}
