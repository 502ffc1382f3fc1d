/*
 * Keeps a row of slots in step with a player's team and turns taps into a pop-up, events and
 * slides. Awake hooks the slot buttons, Bind subscribes Refresh to the data's team changes, and
 * Refresh hands the slots their figures; OnDestroy takes the handlers off again. A slot tap either
 * just reports its figure or also moves or closes the single shared pop-up. Show and Hide keep no
 * flag of their own: they ask the animator which state it is in and do nothing unless it is the
 * one they leave.
 */
#include "Game/Collection/TeamStrip.h"

#include <string>

#include "Game/Collection/MapInput.h"
#include "Game/Collection/SpriteTint.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

void TeamStrip::Awake()
{
    // The component on the strip's own object is just a fallback for an animator that was not
    // assigned.
    if (m_StripAnimator == nullptr)
        m_StripAnimator = gameObject()->GetComponent<NuvroEngine::Animator>();
    for (int32_t i = 0; m_Slots != nullptr && i < m_Slots->Count(); ++i)
    {
        // The handler is a lambda, which cannot be rebuilt for removal as the delegates of object
        // and method can, so the id returned by Add is kept together with its button for
        // OnDestroy.
        Sprite2D::UIItem* button = &(*m_Slots)[i]->m_Button->Item();
        m_SlotClicks.push_back({button, button->OnClickWithItem.Add([this](Sprite2D::UIItem& item) { OnSlotClicked(item); })});
    }
    // The pop-up starts closed even if its object was left active.
    if (m_InfoPopup != nullptr && m_InfoPopup->gameObject()->activeSelf())
        m_InfoPopup->gameObject()->SetActive(false);
    if (m_ToggleButton != nullptr)
    {
        const Ref<NuvroEngine::Transform> toggle = m_ToggleButton->transform();
        m_ToggleSprite = m_ToggleButton->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>();
        // GetChild(0) is asked only when a child exists; a toggle without children leaves the icon
        // unassigned.
        if (toggle->childCount() > 0)
            m_ToggleIcon = toggle->GetChild(0)->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>();
    }
}

void TeamStrip::OnDestroy()
{
    if (m_Data != nullptr)
        m_Data->remove_TeamChanged(PlayerData::TeamChangedHandler(this, &TeamStrip::Refresh));
    // The lambdas capture this strip, so a button outliving it would otherwise call into a
    // destroyed object.
    for (const SlotClick& click : m_SlotClicks)
        click.button->OnClickWithItem.Remove(click.id);
    m_SlotClicks.clear();
    if (m_ShowInfoOnTap)
        if (MapInput* input = MapInput::Instance(); input != nullptr)
            input->RemoveItemTapped(MapInput::ItemTappedHandler(this, &TeamStrip::OnMapItemTapped));
    // Clearing the events releases the handlers that owners did not remove themselves.
    m_FigureTapped.Clear();
    m_Shown.Clear();
    m_Hidden.Clear();
    m_Data = nullptr;
}

void TeamStrip::Bind(Ref<PlayerData> data, bool showInfoOnTap, bool showHealth)
{
    // Binding the data already held does nothing at all, so the two flags take effect only
    // together with a change of data.
    if (data.Get() == m_Data.Get())
        return;
    // Both flags are stored before Refresh runs below, as Refresh passes the health mode on to the
    // slots.
    m_ShowInfoOnTap = showInfoOnTap;
    m_ShowHealth = showHealth;
    if (showInfoOnTap)
    {
        // Removed first so that binding again never doubles the handler; without the map's
        // input the strip works without the map's taps.
        if (MapInput* input = MapInput::Instance(); input != nullptr)
        {
            input->RemoveItemTapped(MapInput::ItemTappedHandler(this, &TeamStrip::OnMapItemTapped));
            input->AddItemTapped(MapInput::ItemTappedHandler(this, &TeamStrip::OnMapItemTapped));
        }
        else
            NuvroEngine::Debug::LogError(System::String::New("TeamStrip: no map input to hide the strip on a map tap"));
    }
    // The old data is let go before the new is taken, so a team change in data no longer shown
    // cannot redraw the strip.
    if (m_Data != nullptr)
        m_Data->remove_TeamChanged(PlayerData::TeamChangedHandler(this, &TeamStrip::Refresh));
    m_Data = data;
    // Null data just unbinds: Refresh reads the data without a test, so it is not called and the
    // slots keep what they showed.
    if (data != nullptr)
    {
        data->add_TeamChanged(PlayerData::TeamChangedHandler(this, &TeamStrip::Refresh));
        Refresh();
    }
}

// Needs bound data and an assigned slot list. It runs from Bind and as the handler of the data's
// team change.
void TeamStrip::Refresh()
{
    // The party is the player data's team list.
    const Ref<PlayerData::FigureList>& party = m_Data->get_Team();
    // The loop goes over the slots, not the party. With 5 slots and 3 figures, slots 3 and 4 get
    // null and empty themselves; figures beyond the last slot are not shown.
    for (int32_t i = 0; i < m_Slots->Count(); ++i)
    {
        const Ref<TeamStripSlot>& slot = (*m_Slots)[i];
        slot->SetFigure(i < party->Count() ? (*party)[i] : nullptr);
        if (slot->ShowHealth() != m_ShowHealth)
            slot->SetShowHealth(m_ShowHealth);
    }
}

// Switches the buttons alone and leaves the colours as they are; SetInteractable builds on it and
// adds the tint.
void TeamStrip::SetSlotsClickable(bool value)
{
    for (const Ref<TeamStripSlot>& slot : *m_Slots.Get())
        slot->m_Button->Item().SetEnabled(value);
}

void TeamStrip::SetInteractable(bool value)
{
    SetSlotsClickable(value);
    // The disabled colour halves red, green and blue but keeps alpha at 1, so the strip darkens
    // without turning transparent.
    const NuvroEngine::Color colour = value ? NuvroEngine::Color::white() : kDisabledColour;
    for (const Ref<TeamStripSlot>& slot : *m_Slots.Get())
    {
        TintSprite(slot->m_Portrait, colour);
        // The bar takes the toolkit's own colour type, hence the copy by component.
        if (slot->m_XpBar != nullptr)
            slot->m_XpBar->Bar().SetColor(Sprite2D::Color{colour.r, colour.g, colour.b, colour.a});
        TintSprite(slot->m_PaintBadge, colour);
        if (slot->m_LevelText != nullptr)
            slot->m_LevelText->set_color(colour);
    }
    TintSprite(m_Frame, colour);
    if (m_ToggleButton != nullptr)
    {
        m_ToggleButton->set_enabled(value);
        TintSprite(m_ToggleIcon, colour);
        TintSprite(m_ToggleSprite, colour);
    }
}

void TeamStrip::OnSlotClicked(Sprite2D::UIItem& item)
{
    Ref<TeamStripSlot> slot;
    // The slot is found by the address of its button's item, the same object Awake hooked.
    for (const Ref<TeamStripSlot>& candidate : *m_Slots.Get())
        if (&candidate->m_Button->Item() == &item)
            slot = candidate;
    if (slot == nullptr || slot->Figure() == nullptr)
        return;
    const Ref<FigureInstance> figure = slot->Figure();
    // Without the pop-up option the tap is only reported: no sound plays and the slot selection
    // stays untouched.
    if (!m_ShowInfoOnTap)
    {
        m_FigureTapped.Invoke(figure);
        return;
    }
    m_SelectedSlot = slot;
    const Ref<NuvroEngine::GameObject> popup = m_InfoPopup->gameObject();
    // Tapping slot A opens the pop-up there, a second tap on A closes it, and a tap on B while it
    // is open moves it to B. The active test is needed as well, because ClosePopup leaves
    // m_PopupSlot set: after it, a tap on A has to open the pop-up again.
    if (popup->activeSelf() && m_SelectedSlot.Get() == m_PopupSlot.Get())
    {
        popup->SetActive(false);
        m_SelectedSlot = nullptr;
    }
    else
    {
        NuvroEngine::Vector3 point = slot->transform()->position();
        point.y += kPopupRise;
        if (const Ref<Game::Core::GameCamera> gameCamera = Game::Core::GameCamera::Instance(); gameCamera != nullptr && gameCamera->Camera() != nullptr)
            point = gameCamera->Camera()->ScreenToWorldPoint(gameCamera->Camera()->WorldToScreenPoint(point));
        const Ref<NuvroEngine::Transform> placed = m_InfoPopup->transform();
        // The pop-up takes the slot's x and y but keeps its own depth.
        point.z = placed->position().z;
        placed->set_position(point);
        // The figure is set before the object is activated, so the pop-up does not come up with
        // the previous one.
        m_InfoPopup->SetFigure(figure);
        popup->SetActive(true);
    }
    Game::Core::PlayOneShotEffect(kTapSound);
    // Stored after the comparison above, which needs the slot of the previous tap. A closing tap
    // stores null here, yet it still plays the sound and reports the figure.
    m_PopupSlot = m_SelectedSlot;
    m_FigureTapped.Invoke(figure);
}

void TeamStrip::OnMapItemTapped(Ref<NuvroEngine::GameObject> item)
{
    // A null item gives an empty name, which holds no reserved text, so the strip hides.
    const std::string name = item != nullptr ? System::String::Utf8Of(item->name()) : std::string();
    for (const char* reserved : kReservedNames)
        if (name.find(reserved) != std::string::npos)
            return;
    Hide();
}

bool TeamStrip::InState(const char* state)
{
    // Only the animator's layer 0 is asked, and the name has to be that of its current state.
    return m_StripAnimator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(state));
}

void TeamStrip::ClosePopup()
{
    if (m_InfoPopup->gameObject()->activeSelf())
    {
        m_InfoPopup->gameObject()->SetActive(false);
        m_SelectedSlot = nullptr;
    }
}

void TeamStrip::Hide()
{
    // The pop-up closes ahead of the state test, so it goes away even when the strip is not in its
    // shown state.
    ClosePopup();
    // A repeated call ends here, so neither the sound nor the event comes twice.
    if (!InState(m_ShowHealth ? kHealthShownState : kShownState))
        return;
    Game::Core::PlayOneShotEffect(kHideSound);
    m_StripAnimator->Play(System::String::New(m_ShowHealth ? kHealthHiddenState : kHiddenState));
    // The event goes out as soon as the state is started, without waiting for the slide to finish.
    m_Hidden.Invoke();
}

void TeamStrip::Show()
{
    if (!InState(m_ShowHealth ? kHealthHiddenState : kHiddenState))
        return;
    Game::Core::PlayOneShotEffect(kShowSound);
    // An owner may have switched the renderers off through DisableSlotRenderers; they have to be
    // on again before the strip slides in.
    EnableSlotRenderers();
    m_StripAnimator->Play(System::String::New(m_ShowHealth ? kHealthShownState : kShownState));
    m_Shown.Invoke();
}

void TeamStrip::Toggle()
{
    ClosePopup();
    // Only the normal mode's shown state is asked for: in the health mode this always ends
    // in Show, which acts only from the hidden state.
    const NuvroEngine::AnimatorStateInfo state = m_StripAnimator->GetCurrentAnimatorStateInfo(0);
    // Halfway through the slide-in, at 0.5, this fails and Show finds no hidden state to leave, so
    // the toggle is ignored; at 0.9 it hides the strip.
    if (state.IsName(System::String::New(kShownState)) && state.normalizedTime() > kShownTime)
        Hide();
    else
        Show();
}

void TeamStrip::EnableSlotRenderers()
{
    for (const Ref<TeamStripSlot>& slot : *m_Slots.Get())
        if (const Ref<NuvroEngine::Renderer> renderer = slot->GetRenderer(); renderer != nullptr)
            renderer->set_enabled(true);
}

void TeamStrip::DisableSlotRenderers()
{
    for (const Ref<TeamStripSlot>& slot : *m_Slots.Get())
        if (const Ref<NuvroEngine::Renderer> renderer = slot->GetRenderer(); renderer != nullptr)
            renderer->set_enabled(false);
}
} // namespace Game::Collection

namespace
{
// The three events are not registered as fields below, so the references their handlers hold are
// reported to the visitor here. An event added to the class needs its line too.
void TraverseTeamStrip(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* strip = static_cast<Game::Collection::TeamStrip*>(object);
    strip->m_FigureTapped.VisitReferences(visitor);
    strip->m_Hidden.VisitReferences(visitor);
    strip->m_Shown.VisitReferences(visitor);
}
} // namespace

// Publishes the class to the script runtime under the quoted names, which need not equal the C++
// ones: get_Data, for one, leads to Data.
NUVRO_SCRIPT_CLASS(Game::Collection::TeamStrip, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TeamStrip")
{
    using Game::Collection::TeamStrip;
    c.Traverse(&TraverseTeamStrip);
    c.Field("StripAnimator", &TeamStrip::m_StripAnimator);
    c.Field("Frame", &TeamStrip::m_Frame);
    c.Field("InfoPopup", &TeamStrip::m_InfoPopup);
    c.Field("ToggleButton", &TeamStrip::m_ToggleButton);
    c.Field("Slots", &TeamStrip::m_Slots);
    c.Field("ShowInfoOnTap", &TeamStrip::m_ShowInfoOnTap);
    c.Field("ShowHealth", &TeamStrip::m_ShowHealth);
    c.Field("SelectedSlot", &TeamStrip::m_SelectedSlot);
    c.Field("PopupSlot", &TeamStrip::m_PopupSlot);
    c.Field("ToggleSprite", &TeamStrip::m_ToggleSprite);
    c.Field("ToggleIcon", &TeamStrip::m_ToggleIcon);
    c.Field("Data", &TeamStrip::m_Data);
    c.Method("ctor", &TeamStrip::ctor);
    c.Method("Bind", &TeamStrip::Bind);
    c.Method("SetData", &TeamStrip::SetData);
    c.Method("get_Data", &TeamStrip::Data);
    c.Method("Refresh", &TeamStrip::Refresh);
    c.Method("SetSlotsClickable", &TeamStrip::SetSlotsClickable);
    c.Method("SetInteractable", &TeamStrip::SetInteractable);
    c.Method("Show", &TeamStrip::Show);
    c.Method("Hide", &TeamStrip::Hide);
    c.Method("Toggle", &TeamStrip::Toggle);
    c.Method("EnableSlotRenderers", &TeamStrip::EnableSlotRenderers);
    c.Method("DisableSlotRenderers", &TeamStrip::DisableSlotRenderers);
    c.Method("Awake", &TeamStrip::Awake);
    c.Method("OnDestroy", &TeamStrip::OnDestroy);
    c.Method("OnMapItemTapped", &TeamStrip::OnMapItemTapped);
}
