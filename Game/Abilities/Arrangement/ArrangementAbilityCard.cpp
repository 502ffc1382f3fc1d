/*
 * Shows one ability of a figure on a card and keeps its preview in step with the owner. SetAbility
 * is the main path: it moves the change subscription from the old owner to the new one, switches
 * the card's parts on or off, then has the frame chosen and the preview filled. The owner's change
 * event leads back into RefreshPreview alone, so the frame is redrawn only by SetAbility or a
 * direct RefreshLook. The position setters merely store their value; the preview's colour follows
 * at the next RefreshPreview.
 */
#include "Game/Abilities/Arrangement/ArrangementAbilityCard.h"

#include <utility>

#include "Game/Battle/Tuning/BattleTuning.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

namespace
{
// Switches the game object that carries the part, not just the component. A part that is not wired
// up is passed over.
template<typename T>
void SetShown(const Ref<T>& part, bool shown)
{
    if (part != nullptr)
        part->gameObject()->SetActive(shown);
}

void Tint(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, NuvroEngine::Color colour)
{
    if (sprite != nullptr)
        sprite->Sprite().SetColor(Sprite2D::Color{colour.r, colour.g, colour.b, colour.a});
}

// A status ability qualifies only by its status kind: 3 passes, while 1 fails and makes
// RefreshPreview hide the preview without filling it.
bool ShowsPreviewFor(const AbilityDefinition& ability)
{
    return ability.m_Kind == AbilityDefinition::kDamageKind || ability.m_Kind == AbilityDefinition::kHealKind ||
           (ability.m_Kind == AbilityDefinition::kStatusKind && (ability.m_StatusKind == 3 || ability.m_StatusKind == 5));
}
} // namespace

const NuvroEngine::Color ArrangementAbilityCard::kGreyedColour{0.5f, 0.5f, 0.5f, 1.0f};

// The order of the tests is the priority of the families. An ability with a cast time of 1.0 and a
// use limit of 2 gets the timed frame, because the cast time is asked first.
ArrangementAbilityCard::FrameFamily ArrangementAbilityCard::FamilyOf(const AbilityDefinition& ability)
{
    if (ability.m_CastTime > 0.0f)
        return kTimedFrame;
    if (ability.m_UseLimit > 0)
        return kChargedFrame;
    if (ability.IsStaged())
        return kStagedFrame;
    return kPlainFrame;
}

// Starting as interactable makes a first SetInteractable(true) a no-op, while a first false greys
// the card.
void ArrangementAbilityCard::ctor()
{
    EqualColour = NuvroEngine::Color::white();
    m_Interactable = true;
}

// Without this the owner's change event would keep a handler to a destroyed card.
void ArrangementAbilityCard::OnDestroy()
{
    Watch(false);
}

void ArrangementAbilityCard::Watch(bool watch)
{
    if (m_Owner == nullptr)
        return;
    // Adding and removing build separate handlers, so removal relies on the same object and method
    // making an equal one.
    const Game::Figures::FigureInstance::ChangedHandler handler(this, &ArrangementAbilityCard::RefreshPreview);
    if (watch)
        m_Owner->add_Changed(handler);
    else
        m_Owner->remove_Changed(handler);
}

void ArrangementAbilityCard::SetAbility(Ref<Game::Figures::FigureStats> owner, Ref<AbilityDefinition> definition)
{
    // Compares identity, not content: a definition edited in place needs RefreshLook and
    // RefreshPreview called directly.
    if (owner.Get() == m_Owner.Get() && definition.Get() == m_Definition.Get())
        return;
    // Must run while m_Owner is still the old owner; after the assignment it would unsubscribe
    // from the new one and leave the old one calling this card.
    Watch(false);
    m_Owner = std::move(owner);
    m_Definition = std::move(definition);
    const bool shown = m_Owner != nullptr && m_Definition != nullptr;
    SetShown(IconSprite, shown);
    SetShown(EmptyMarker, !shown);
    SetShown(Preview, shown);
    // Includes m_Interactable so that a greyed card stays untouchable when it is given another
    // ability.
    if (HitArea != nullptr)
        HitArea->set_enabled(shown && m_Interactable);
    if (shown)
    {
        if (IconSprite != nullptr)
            IconSprite->Sprite().SetSprite(System::String::Utf8Of(m_Definition->m_IconName));
        RefreshLook();
    }
    // An owner without a definition is followed too; RefreshPreview then returns early until a
    // definition arrives.
    if (m_Owner != nullptr)
    {
        Watch(true);
        RefreshPreview();
    }
}

bool ArrangementAbilityCard::IsUnlocked()
{
    if (m_Owner == nullptr || m_Definition == nullptr)
        return false;
    Game::Battle::BattleTuning* tuning = Game::Battle::BattleTuning::Installed();
    return Game::Figures::FigureInstance::AddAbilityCheck(m_Owner, m_Definition, tuning != nullptr ? tuning->AbilityCatalog() : nullptr);
}

void ArrangementAbilityCard::RefreshLook()
{
    if (FrameSprite == nullptr || m_Definition == nullptr)
        return;
    const FrameFamily family = FamilyOf(*m_Definition.Get());
    // The sprite name is the family's base plus, once unlocked, its suffix: "CardFrameTimed"
    // becomes "CardFrameTimed_Lit".
    std::string name = family.frame;
    if (IsUnlocked())
        name += family.unlockedSuffix;
    FrameSprite->Sprite().SetSprite(name);
}

// Dereferences Preview unchecked, so the caller must have tested it, as RefreshPreview does.
// Labels that are not set are skipped.
void ArrangementAbilityCard::ColourPreview(NuvroEngine::Color colour)
{
    for (const AbilityEffectPreview::Label* label :
         {&Preview->ValueLabel1, &Preview->ValueLabel2, &Preview->ValueLabel3, &Preview->Separator1, &Preview->Separator2})
        if (*label != nullptr)
            (*label)->set_color(colour);
}

void ArrangementAbilityCard::RefreshPreview()
{
    // A card that is inactive, itself or through a parent, is not updated, so changes made
    // meanwhile show only after a later refresh.
    if (!gameObject()->activeInHierarchy() || m_Owner == nullptr || m_Definition == nullptr || Preview == nullptr)
        return;
    const AbilityDefinition& ability = *m_Definition.Get();
    if (!ShowsPreviewFor(ability))
    {
        SetShown(Preview, false);
        return;
    }
    AbilityPreviewSource* source = AbilityPreviewSource::Installed();
    Preview->Show(m_Definition, m_Owner, source != nullptr ? source->RunningBattle() : nullptr, float(m_Position));
    SetShown(Preview, ability.m_Kind == AbilityDefinition::kDamageKind || ability.m_Kind == AbilityDefinition::kHealKind);
    if (!IsSlotCard)
        return;
    // With a previous position of 30, a position of 60 takes the raised colour, 10 the lowered one
    // and 30 the equal one.
    if (m_PreviousPosition < m_Position)
        ColourPreview(RaisedPositionColour);
    else if (m_Position < m_PreviousPosition)
        ColourPreview(LoweredPositionColour);
    else
        ColourPreview(EqualColour);
}

void ArrangementAbilityCard::SetInteractable(bool value)
{
    // An unchanged value leaves the sprites alone, so a colour set on them from elsewhere survives
    // a repeated call.
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    const NuvroEngine::Color colour = value ? NuvroEngine::Color::white() : kGreyedColour;
    Tint(FrameSprite, colour);
    Tint(IconSprite, colour);
    Tint(EmptyMarker, colour);
    if (HitArea != nullptr)
        HitArea->set_enabled(value);
}
} // namespace Game::Abilities

// Binds the script names to the native members. The strings are separate from the C++ names, so
// "Owner" stands for m_Owner and renaming a member does not change what scripts see.
NUVRO_SCRIPT_CLASS(Game::Abilities::ArrangementAbilityCard, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "ArrangementAbilityCard")
{
    using Game::Abilities::ArrangementAbilityCard;
    c.Field("FrameSprite", &ArrangementAbilityCard::FrameSprite);
    c.Field("IconSprite", &ArrangementAbilityCard::IconSprite);
    c.Field("EmptyMarker", &ArrangementAbilityCard::EmptyMarker);
    c.Field("TouchItem", &ArrangementAbilityCard::TouchItem);
    c.Field("Preview", &ArrangementAbilityCard::Preview);
    c.Field("HitArea", &ArrangementAbilityCard::HitArea);
    c.Field("EqualColour", &ArrangementAbilityCard::EqualColour);
    c.Field("RaisedPositionColour", &ArrangementAbilityCard::RaisedPositionColour);
    c.Field("LoweredPositionColour", &ArrangementAbilityCard::LoweredPositionColour);
    c.Field("Owner", &ArrangementAbilityCard::m_Owner);
    c.Field("Definition", &ArrangementAbilityCard::m_Definition);
    c.Field("Interactable", &ArrangementAbilityCard::m_Interactable);
    c.Field("IsSlotCard", &ArrangementAbilityCard::IsSlotCard);
    c.Field("PreviousPosition", &ArrangementAbilityCard::m_PreviousPosition);
    c.Field("Position", &ArrangementAbilityCard::m_Position);
    c.Method("ctor", &ArrangementAbilityCard::ctor);
    c.Method("OnDestroy", &ArrangementAbilityCard::OnDestroy);
    c.Method("SetAbility", &ArrangementAbilityCard::SetAbility);
    c.Method("SetDefinition", &ArrangementAbilityCard::SetDefinition);
    c.Method("RefreshLook", &ArrangementAbilityCard::RefreshLook);
    c.Method("RefreshPreview", &ArrangementAbilityCard::RefreshPreview);
    c.Method("SetInteractable", &ArrangementAbilityCard::SetInteractable);
    c.Method("IsUnlocked", &ArrangementAbilityCard::IsUnlocked);
    c.Method("get_Owner", &ArrangementAbilityCard::Owner);
    c.Method("get_Definition", &ArrangementAbilityCard::Definition);
    c.Method("get_Interactable", &ArrangementAbilityCard::Interactable);
    c.Method("get_PreviousPosition", &ArrangementAbilityCard::PreviousPosition);
    c.Method("set_PreviousPosition", &ArrangementAbilityCard::set_PreviousPosition);
    c.Method("get_Position", &ArrangementAbilityCard::Position);
    c.Method("set_Position", &ArrangementAbilityCard::set_Position);
}
