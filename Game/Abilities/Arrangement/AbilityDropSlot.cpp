/*
 * Holds one ability card in a slot and turns the card's move from its previous to its current
 * position into coloured caption lines. Setting a different card triggers a refresh, which updates
 * the hit area, empties the captions and refills them from the card's definition. The primary
 * effect comes first, then an optional secondary status. CaptionCount is the shared cursor into
 * the caption array, so captions must be cleared before a new set is added. The closing block
 * binds the class to the script runtime.
 */
#include "Game/Abilities/Arrangement/AbilityDropSlot.h"

#include <utility>

#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

// The channels are fractions of 255: raised is 109, 225, 110 and lowered is 221, 93, 93, both
// fully opaque.
const NuvroEngine::Color AbilityDropSlot::kRaisedCaptionColour{0.42745098f, 0.88235295f, 0.43137255f, 1.0f};
const NuvroEngine::Color AbilityDropSlot::kLoweredCaptionColour{0.8666667f, 0.3647059f, 0.3647059f, 1.0f};

// A null result means that the ability gets no caption, which callers treat as normal and not as
// an error.
const char* AbilityDropSlot::CaptionKey(int32_t kind, int32_t statusKind, int32_t shareKind, float amountMiddle)
{
    enum
    {
        // These are indexes into kCaptionKeys, so their order and number must match that array.
        A, B, C, D, E, F, G
    };
    switch (kind)
    {
    case AbilityDefinition::kStatusKind:
        switch (statusKind)
        {
        case 1:
            return kCaptionKeys[A];
        case 3: case 5: case 25:
            return kCaptionKeys[B];
        case 4: case 14: case 15: case 19: case 26: case 28:
            return kCaptionKeys[C];
        case 8:
            // Only this status kind depends on the amount: a middle of 0.5 gives D, while 0 or
            // -0.5 gives E.
            return kCaptionKeys[amountMiddle > 0.0f ? D : E];
        case 18: case 27:
            return nullptr;
        default:
            // Status kinds in range without a case of their own, such as 2 or 29, share F; 0 and
            // 30 give null.
            return statusKind >= 1 && statusKind <= 29 ? kCaptionKeys[F] : nullptr;
        }
    case AbilityDefinition::kShareKind:
        return shareKind == 2 ? kCaptionKeys[C] : nullptr;
    case 8:
        return kCaptionKeys[C];
    case 5:
        return kCaptionKeys[G];
    default:
        return nullptr;
    }
}

void AbilityDropSlot::Awake()
{
    if (TintSprite == nullptr)
        TintSprite = GetComponent<Sprite2DToolkit::SlicedSpriteComponent>();
}

void AbilityDropSlot::SetCard(Ref<ArrangementAbilityCard> card)
{
    // This compares identity, so a held card whose position has changed needs a direct call to
    // Refresh or RefreshCaptions.
    if (card.Get() == m_Card.Get())
        return;
    m_Card = std::move(card);
    Refresh();
}

void AbilityDropSlot::Refresh()
{
    // A held card keeps the hit area enabled even in a locked slot; an empty slot needs to be
    // unlocked.
    if (HitArea != nullptr)
        HitArea->set_enabled(m_Card != nullptr || !m_Locked);
    RefreshCaptions();
}

void AbilityDropSlot::ClearCaptions()
{
    CaptionCount = 0;
    for (int32_t i = 0; Captions != nullptr && i < Captions->Length(); ++i)
        if (const Ref<RichText::RichTextBase>& caption = (*Captions.Get())[i]; caption != nullptr)
        {
            caption->set_text(System::String::Empty());
            caption->gameObject()->SetActive(false);
        }
}

bool AbilityDropSlot::AddCaption(Ref<System::String> text, NuvroEngine::Color colour)
{
    if (Captions == nullptr || CaptionCount >= Captions->Length())
        return false;
    const Ref<RichText::RichTextBase>& caption = (*Captions.Get())[CaptionCount];
    // The count advances even when the array entry is null, so such an entry uses up a line and
    // the call still returns true.
    ++CaptionCount;
    if (caption != nullptr)
    {
        caption->gameObject()->SetActive(true);
        caption->set_color(colour);
        caption->set_text(std::move(text));
    }
    return true;
}

void AbilityDropSlot::AddCaptionOfKey(const char* key, const std::string& direction, NuvroEngine::Color colour)
{
    if (key == nullptr)
        return;
    const std::string stat = Game::Core::LocalizationService::GetText(key);
    AddCaption(System::String::New(AbilityInfoBuilder::Format(kCaptionFormat, {stat, direction})), colour);
}

void AbilityDropSlot::AddStatusCaption(int32_t statusKind, float amountMiddle, const std::string& direction, NuvroEngine::Color colour)
{
    // The check comes before the lookup because CaptionKey gives null both for a bad kind and for
    // valid kinds 18 and 27; only the bad kind is logged.
    if (statusKind < 1 || statusKind > 29)
    {
        NuvroEngine::Debug::LogError(System::String::New(kStatusKindError + std::to_string(statusKind)));
        return;
    }
    AddCaptionOfKey(CaptionKey(AbilityDefinition::kStatusKind, statusKind, 0, amountMiddle), direction, colour);
}

void AbilityDropSlot::RefreshCaptions()
{
    ClearCaptions();
    // An unchanged position leaves the captions empty. Otherwise a move from 1 to 3 counts as
    // raised and one from 3 to 1 as lowered.
    if (m_Card == nullptr || m_Card->m_Definition == nullptr || m_Card->m_PreviousPosition == m_Card->m_Position)
        return;
    const bool raised = m_Card->m_PreviousPosition < m_Card->m_Position;
    const NuvroEngine::Color colour = raised ? kRaisedCaptionColour : kLoweredCaptionColour;
    const std::string direction = raised ? kRaisedWord : kLoweredWord;
    const AbilityDefinition& ability = *m_Card->m_Definition.Get();
    const float middle = ability.m_AmountRange.Lerp(0.5f);
    if (ability.m_Kind == AbilityDefinition::kStatusKind)
        AddStatusCaption(ability.m_StatusKind, middle, direction, colour);
    else
        AddCaptionOfKey(CaptionKey(ability.m_Kind, ability.m_StatusKind, ability.m_ShareKind, middle), direction, colour);
    // Zero stands for no secondary status and would be logged as out of range if passed on. The
    // secondary caption reuses the same middle amount and direction.
    if (ability.m_SecondaryStatusKind != 0)
        AddStatusCaption(ability.m_SecondaryStatusKind, middle, direction, colour);
}

void AbilityDropSlot::SetMarked(int32_t value)
{
    // The value is stored even without a marker sprite, and any nonzero value selects the marked
    // look.
    m_Marked = value;
    if (MarkerSprite != nullptr)
        MarkerSprite->Sprite().SetSprite(value != 0 ? kMarkedSprite : kPlainSprite);
}

void AbilityDropSlot::SetLocked(bool value)
{
    m_Locked = value;
    if (HitArea != nullptr)
        HitArea->set_enabled(!value);
    if (LockObject != nullptr)
        LockObject->gameObject()->SetActive(value);
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityDropSlot, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityDropSlot")
{
    using Game::Abilities::AbilityDropSlot;
    c.Field("MarkerSprite", &AbilityDropSlot::MarkerSprite);
    c.Field("LockObject", &AbilityDropSlot::LockObject);
    c.Field("TintSprite", &AbilityDropSlot::TintSprite);
    c.Field("HitArea", &AbilityDropSlot::HitArea);
    c.Field("Captions", &AbilityDropSlot::Captions);
    c.Field("CaptionCount", &AbilityDropSlot::CaptionCount);
    // The bound names, not the C++ member names, are the strings given here, so renaming a member
    // must leave its string unchanged.
    c.Field("Card", &AbilityDropSlot::m_Card);
    c.Field("Extra", &AbilityDropSlot::m_Extra);
    c.Field("Marked", &AbilityDropSlot::m_Marked);
    c.Field("Locked", &AbilityDropSlot::m_Locked);
    c.Method("Awake", &AbilityDropSlot::Awake);
    c.Method("SetCard", &AbilityDropSlot::SetCard);
    c.Method("Refresh", &AbilityDropSlot::Refresh);
    c.Method("RefreshCaptions", &AbilityDropSlot::RefreshCaptions);
    c.Method("ClearCaptions", &AbilityDropSlot::ClearCaptions);
    c.Method("AddCaption", &AbilityDropSlot::AddCaption);
    c.Method("SetMarked", &AbilityDropSlot::SetMarked);
    c.Method("SetLocked", &AbilityDropSlot::SetLocked);
    c.Method("get_Card", &AbilityDropSlot::Card);
    c.Method("get_Extra", &AbilityDropSlot::Extra);
    c.Method("set_Extra", &AbilityDropSlot::set_Extra);
    c.Method("get_Marked", &AbilityDropSlot::Marked);
    c.Method("get_Locked", &AbilityDropSlot::Locked);
}
