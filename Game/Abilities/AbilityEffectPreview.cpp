/*
 * Turns an ability, its user and a battle into one to three coloured numbers on a small panel.
 * Show stores the inputs and the unlocked state, then Refresh asks the installed preview source
 * for targets and amounts, tints the labels, lays them out and writes the split numbers. The split
 * itself is static arithmetic that reads no panel state. Labels, objects and sprites are touched
 * only where a value differs, so calling Refresh repeatedly stays cheap. ShowsRaised and
 * ShowsLowered read their answer back from the first label's colour, so they reflect the last
 * Refresh.
 */
#include "Game/Abilities/AbilityEffectPreview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;
using NuvroEngine::Color;
using NuvroEngine::Vector3;

const Color AbilityEffectPreview::kNeutralColour{1.0f, 1.0f, 1.0f, 1.0f};
const Color AbilityEffectPreview::kRaisedColour{0.2f, 0.9372549f, 0.88235295f, 1.0f};
const Color AbilityEffectPreview::kLoweredColour{1.0f, 0.2509804f, 0.2509804f, 1.0f};
const Color AbilityEffectPreview::kStagedColour{0.47f, 0.68f, 0.97f, 1.0f};

namespace
{
// Exact float equality is intended: these colours are copied around rather than computed, and Tint
// and the ShowsRaised and ShowsLowered checks look for the very same value.
bool SameColour(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Whether the label's text reads exactly the given one; a plain-ASCII text (the numbers)
// is compared in place, without converting the label's text.
bool ShowsText(const System::String& shown, const std::string& text)
{
    // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be negative there
    // and pass for ASCII.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return shown.ToUtf8() == text;
    const std::u16string_view chars = shown.View();
    return chars.size() == text.size() && std::equal(chars.begin(), chars.end(), text.begin(), [](char16_t a, char b) { return a == static_cast<char16_t>(b); });
}

void Write(const AbilityEffectPreview::Label& label, const std::string& text)
{
    // A panel may leave labels unassigned; Write, Tint and Place all skip a null one.
    if (label == nullptr)
        return;
    // The label's own text field, read without counting it: the comparison runs no code
    // that could change it.
    const System::String* shown = label->m_text.Get();
    // A label with no text object yet counts as different, so even an empty text is written to it.
    if (shown != nullptr && ShowsText(*shown, text))
        return;
    label->set_text(System::String::New(text));
}

void Tint(const AbilityEffectPreview::Label& label, const Color& colour)
{
    if (label != nullptr && !SameColour(label->color(), colour))
        label->set_color(colour);
}
} // namespace

void AbilityEffectPreview::ctor()
{
    // Refresh tints from these instance fields, not from the constants, so a value changed on one
    // panel takes effect there.
    NeutralColour = kNeutralColour;
    RaisedColour = kRaisedColour;
    LoweredColour = kLoweredColour;
    StagedColour = kStagedColour;
    Unlocked = false;
    Position = 0.0f;
}

void AbilityEffectPreview::Awake()
{
    // Show may run before Awake and build the list itself, so an existing list is kept.
    if (Labels == nullptr)
        BuildLabels();
}

void AbilityEffectPreview::BuildLabels()
{
    // The order ties numbers to labels: number 0 goes to ValueLabel1, number 1 to ValueLabel2,
    // number 2 to ValueLabel3.
    Labels = ScriptRuntime::New<LabelList>();
    Labels->Add(ValueLabel1);
    Labels->Add(ValueLabel2);
    Labels->Add(ValueLabel3);
}

void AbilityEffectPreview::Show(const Ref<AbilityDefinition>& ability, const Ref<ScriptRuntime::Object>& user, const Ref<ScriptRuntime::Object>& battle, float position)
{
    // A slot shows the same ability, user and battle again and again: a field is written
    // only when it changes.
    if (Ability.Get() != ability.Get())
        Ability = ability;
    if (User.Get() != user.Get())
        User = user;
    if (Battle.Get() != battle.Get())
        Battle = battle;
    Position = position;
    if (Labels == nullptr)
        BuildLabels();
    // Unlocked has to be settled before Refresh, which passes it on to Amounts. A later Refresh on
    // its own reuses this value, so a change in the unlocked state appears only after another
    // Show.
    AbilityPreviewSource* source = AbilityPreviewSource::Installed();
    Unlocked = source != nullptr && Ability != nullptr && User != nullptr && source->IsUnlocked(Ability, User);
    Refresh();
}

bool AbilityEffectPreview::ShowsAmount() const
{
    // Ability is dereferenced unchecked; both callers test it for null first.
    const int32_t kind = Ability->Kind();
    return kind == AbilityDefinition::kDamageKind || kind == AbilityDefinition::kHealKind ||
           (kind == AbilityDefinition::kStatusKind && (Ability->StatusKind() == 3 || Ability->StatusKind() == 5));
}

// Works from the constants alone, so colours changed on an instance do not affect it. For example,
// 12 against a plain 10 gives raised, 8 against 10 lowered, and 10 against 10 staged or neutral.
Color AbilityEffectPreview::ColourOf(int32_t current, int32_t plain, bool staged)
{
    if (plain < current)
        return kRaisedColour;
    if (current < plain)
        return kLoweredColour;
    return staged ? kStagedColour : kNeutralColour;
}

void AbilityEffectPreview::Refresh()
{
    // With no ability the labels keep whatever they last showed.
    if (Ability == nullptr)
        return;
    AbilityPreviewSource* source = AbilityPreviewSource::Installed();
    // Cleared here as well as by the source, so that without a source the last refresh's targets
    // do not linger.
    m_Targets.clear();
    int32_t current = 0;
    int32_t plain = 0;
    if (source != nullptr)
    {
        source->CollectTargets(Ability, User, Battle, m_Targets);
        // A refused call may have written one of the two outputs; resetting both gives an even
        // comparison and a shown amount of 0.
        if (!source->Amounts(Ability, User, Position, Unlocked, current, plain))
            current = plain = 0;
    }
    Color colour;
    // The colour compares the amounts before the penalty below. An amount of 12 against a plain 10
    // stays raised even if the penalty then cuts the displayed number to 8.
    if (plain < current)
        colour = RaisedColour;
    else if (current < plain)
        colour = LoweredColour;
    else
        colour = Ability->IsStaged() ? StagedColour : NeutralColour;
    for (const Label* label : {&ValueLabel1, &ValueLabel2, &ValueLabel3, &Separator1, &Separator2})
        Tint(*label, colour);
    Layout(m_Targets.size());
    if (source != nullptr && source->HasPenaltyTracker())
        current = source->Reduce(current, User, Ability);
    ShowNumbers(m_Targets, current);
}

// The labels are written only where they change: a refresh mostly repeats the last one,
// and a text or colour written anew costs the label its layout.
void AbilityEffectPreview::Place(size_t slot, const Label& label, bool shown, float x)
{
    if (label == nullptr)
        return;
    // Each label has its own fixed slot, so the cached object and transform are replaced only when
    // the panel's label itself is replaced.
    PlacedLabel& placed = m_Placed[slot];
    // A component's object never changes; the transform is looked up again should it go.
    if (placed.label.Get() != label.Get())
    {
        placed.label = label;
        placed.object = label->gameObject();
        // Dropping the old transform keeps the new label from moving its predecessor's.
        placed.transform = nullptr;
    }
    NuvroEngine::GameObject& object = *placed.object.Get();
    if (object.activeSelf() != shown)
        object.SetActive(shown);
    // A hidden label is not moved, so the x passed with shown set to false has no effect.
    if (!shown)
        return;
    if (placed.transform == nullptr)
        placed.transform = label->transform();
    NuvroEngine::Transform& place = *placed.transform.Get();
    const Vector3 at{x, 0.0f, -2.0f};
    const Vector3 now = place.localPosition();
    if (now.x != at.x || now.y != at.y || now.z != at.z)
        place.set_localPosition(at);
}

// Any count other than 2 or 3, zero included, takes the single-label layout.
void AbilityEffectPreview::Layout(size_t count)
{
    float width = kWidthOne;
    if (count == 3)
    {
        // The first value sits in the centre of three, with the second to its left and the third
        // to its right; the separators fall between them.
        Place(0, ValueLabel1, true, 0.0f);
        Place(1, ValueLabel2, true, -16.0f);
        Place(2, ValueLabel3, true, 16.0f);
        Place(3, Separator1, true, -8.8f);
        Place(4, Separator2, true, 8.8f);
        width = kWidthThree;
    }
    else if (count == 2)
    {
        // With two targets the first value is the right-hand one, and only Separator1 is used, in
        // the middle.
        Place(0, ValueLabel1, true, 8.0f);
        Place(1, ValueLabel2, true, -8.0f);
        Place(2, ValueLabel3, false, 0.0f);
        Place(3, Separator1, true, 0.0f);
        Place(4, Separator2, false, 0.0f);
        width = kWidthTwo;
    }
    else
    {
        Place(0, ValueLabel1, true, 0.0f);
        Place(1, ValueLabel2, false, 0.0f);
        Place(2, ValueLabel3, false, 0.0f);
        Place(3, Separator1, false, 0.0f);
        Place(4, Separator2, false, 0.0f);
    }
    if (Background != nullptr)
    {
        Sprite2D::SlicedSprite& sprite = Background->Sprite();
        // Only the width follows the count; the sprite's current height is passed back unchanged.
        if (sprite.Dimensions().x != width)
            sprite.SetDimensions(Sprite2D::Vector2{width, sprite.Dimensions().y});
    }
}

std::vector<int32_t> AbilityEffectPreview::Numbers(const AbilityDefinition& ability, const std::vector<PreviewTarget>& targets, PreviewTarget user, int32_t amount)
{
    std::vector<int32_t> shown;
    FillNumbers(ability, targets, user, amount, shown);
    return shown;
}

void AbilityEffectPreview::FillNumbers(const AbilityDefinition& ability, const std::vector<PreviewTarget>& targets, PreviewTarget user, int32_t amount,
                                       std::vector<int32_t>& shown)
{
    const int32_t n = static_cast<int32_t>(targets.size());
    const bool heal = ability.Kind() == AbilityDefinition::kHealKind;
    // Below two targets the list is not read at all: a heal is measured against the user passed
    // in. With the user at 95 of 100, a heal of 10 becomes min(100, 105) - 95 = 5.
    if (n < 2)
    {
        // A heal of one shows only what fits under the user's maximum.
        if (heal)
            amount = std::min(user.maximum, amount + user.health) - user.health;
        shown.assign(1, amount);
        return;
    }
    // n is at least 2 here, so the division is defined. An amount of 10 over 3 targets gives a
    // share of 3 and a first of 4.
    const int32_t share = amount / n;
    const int32_t first = share + amount % n;
    shown.assign(static_cast<size_t>(n), share);
    if (heal)
    {
        // Collects what the caps cut off, to be handed round afterwards. Take a heal of 10 on
        // targets at 8, 5 and 9 of 10, the first taking the remainder: bases 4, 3, 3 become 2, 3,
        // 1 with an overflow of 4.
        int64_t overflow = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const PreviewTarget& target = targets[static_cast<size_t>(i)];
            // An amount below 3 gives every target a base of 1 instead of its share.
            const int32_t base = amount < 3 ? 1 : (target.takesRemainder ? first : share);
            shown[static_cast<size_t>(i)] = std::min(target.maximum, base + target.health) - target.health;
            overflow += std::max(base + target.health, target.maximum) - target.maximum;
        }
        // Gives the overflow out one point at a time, in target order, to those still below their
        // maximum. In the example only the second has room: it rises from 3 to 5, and the
        // remaining 2 points are lost.
        while (overflow > 0)
        {
            bool gave = false;
            for (int32_t i = 0; i < n && overflow > 0; ++i)
            {
                const PreviewTarget& target = targets[static_cast<size_t>(i)];
                if (shown[static_cast<size_t>(i)] + target.health < target.maximum)
                {
                    ++shown[static_cast<size_t>(i)];
                    --overflow;
                    gave = true;
                }
            }
            // A full pass that placed nothing means every target is at its maximum; without this
            // exit the loop would never end.
            if (!gave)
                break;
        }
        return;
    }
    if (ability.SecondNumberKind() == 2)
    {
        const int32_t hits = ability.SecondMinimum();
        // The shares filled in above are discarded, because this branch adds up its own split hit
        // by hit.
        std::fill(shown.begin(), shown.end(), 0);
        if (hits < 1)
        {
            // Nothing to divide by: the numbers show 0 rather than a made-up split.
            NuvroEngine::Debug::LogError(System::String::New(std::string(kZeroDivisorError) + std::to_string(ability.Id())));
            return;
        }
        // Each hit counts for at least 1, even when the amount is smaller than the number of hits.
        const int32_t perHit = std::max(1, amount / hits);
        for (int32_t hit = 0; hit < hits; ++hit)
        {
            // The first hit carries the remainder of the division by hits, and the first target
            // that of each hit. With 17 over 3 hits and 2 targets, the hits are 7, 5 and 5, and
            // the numbers come to 10 and 7.
            const int32_t t = perHit + (hit == 0 ? amount % hits : 0);
            for (int32_t i = 0; i < n; ++i)
                shown[static_cast<size_t>(i)] += t / n;
            shown[0] += t % n;
        }
        return;
    }
    // Outside heals the remainder goes to the first entry in list order; takesRemainder is not
    // consulted.
    shown[0] = first;
}

void AbilityEffectPreview::ShowNumbers(const std::vector<PreviewTarget>& targets, int32_t amount)
{
    // Such an ability has no numbers to split, so every value label gets the placeholder,
    // including those Layout has hidden.
    if (Ability->Kind() == AbilityDefinition::kDamageKind && Ability->SecondNumberKind() == 3)
    {
        for (const Label& label : *Labels.Get())
            Write(label, kNoNumberText);
        return;
    }
    AbilityPreviewSource* source = AbilityPreviewSource::Installed();
    // Only a heal of one reads the user's health; the other numbers never ask for it.
    const bool readsUser = Ability->Kind() == AbilityDefinition::kHealKind && targets.size() < 2;
    // Without a source or a user the health and maximum are both 0, which caps a positive heal at
    // 0.
    const PreviewTarget user = readsUser && source != nullptr && User != nullptr ? source->UserHealth(User) : PreviewTarget{};
    FillNumbers(*Ability.Get(), targets, user, amount, m_Shown);
    // Bounded by both the numbers and the labels. Labels beyond the last number keep their old
    // text, which Layout has already hidden.
    for (size_t i = 0; i < m_Shown.size() && i < static_cast<size_t>(Labels->Count()); ++i)
        Write((*Labels.Get())[static_cast<int32_t>(i)], std::to_string(m_Shown[i]));
}

bool AbilityEffectPreview::ShowsRaised() const
{
    // The null test must come before ShowsAmount, which reads the ability.
    return Ability != nullptr && ShowsAmount() && ValueLabel1 != nullptr && SameColour(ValueLabel1->color(), RaisedColour);
}

bool AbilityEffectPreview::ShowsLowered() const
{
    return Ability != nullptr && ShowsAmount() && ValueLabel1 != nullptr && SameColour(ValueLabel1->color(), LoweredColour);
}

bool AbilityEffectPreview::PenaltyActive() const
{
    AbilityPreviewSource* source = AbilityPreviewSource::Installed();
    // Asks the source at the moment of the call, so unlike the two colour checks it does not
    // depend on an earlier Refresh. The reduction is requested only once a tracker is known to
    // run.
    return Ability != nullptr && User != nullptr && source != nullptr && source->HasPenaltyTracker() && source->PenaltyReduction(User, Ability) > 0;
}

void AbilityEffectPreview::TraversePlaced(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* preview = static_cast<AbilityEffectPreview*>(object);
    // m_Placed is native state and not a registered field, so the collector learns of these cached
    // references only here. A reference added to PlacedLabel must be visited too.
    for (PlacedLabel& placed : preview->m_Placed)
    {
        // The cast relies on a Ref being laid out as a single object pointer.
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&placed.label));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&placed.object));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&placed.transform));
    }
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityEffectPreview, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityEffectPreview")
{
    using Game::Abilities::AbilityEffectPreview;
    c.Traverse(&AbilityEffectPreview::TraversePlaced);
    c.Field("Background", &AbilityEffectPreview::Background);
    c.Field("ValueLabel1", &AbilityEffectPreview::ValueLabel1);
    c.Field("ValueLabel2", &AbilityEffectPreview::ValueLabel2);
    c.Field("ValueLabel3", &AbilityEffectPreview::ValueLabel3);
    c.Field("Separator1", &AbilityEffectPreview::Separator1);
    c.Field("Separator2", &AbilityEffectPreview::Separator2);
    c.Field("NeutralColour", &AbilityEffectPreview::NeutralColour);
    c.Field("RaisedColour", &AbilityEffectPreview::RaisedColour);
    c.Field("LoweredColour", &AbilityEffectPreview::LoweredColour);
    c.Field("StagedColour", &AbilityEffectPreview::StagedColour);
    // Marks what Show, Awake and BuildLabels fill in while running, as opposed to the labels and
    // colours above, which are registered without these flags.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("Labels", &AbilityEffectPreview::Labels, runTime);
    c.Field("Unlocked", &AbilityEffectPreview::Unlocked, runTime);
    c.Field("Position", &AbilityEffectPreview::Position, runTime);
    c.Field("Ability", &AbilityEffectPreview::Ability, runTime);
    c.Field("User", &AbilityEffectPreview::User, runTime);
    c.Field("Battle", &AbilityEffectPreview::Battle, runTime);
    c.Method("ctor", &AbilityEffectPreview::ctor);
    c.Method("Awake", &AbilityEffectPreview::Awake);
    c.Method("Refresh", &AbilityEffectPreview::Refresh);
    c.Method("ShowsRaised", &AbilityEffectPreview::ShowsRaised);
    c.Method("ShowsLowered", &AbilityEffectPreview::ShowsLowered);
    c.Method("PenaltyActive", &AbilityEffectPreview::PenaltyActive);
}
