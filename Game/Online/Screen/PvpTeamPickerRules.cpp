// The picker's rules: which figures a battle lets join its team, placing a figure on a
// slot, taking the held figure back and closing the information panel.

#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/MapTuning.h"
#include "Game/Online/Screen/PvpTeamPicker.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Online
{
using Game::Battle::BattleSetup;
using Game::Battle::FigureRequirement;
using Game::Battle::TeamRequirement;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Rule kinds: the definition's id equals the value (0), the definition carries the text
// as a tag (1), the figure's level (2) or bonus (3) compared with the value, any figure
// (4), a bound on the team's size (5), the definition's type equals the value (6), the
// figure wears a paint (7).
bool RuleHolds(const TeamRequirement& rule, const FigureInstance& figure, const FigureDefinition& definition, int32_t teamCount)
{
    // A kind outside 0 to 7 never holds, so an unknown rule refuses rather than admits.
    switch (rule.Kind())
    {
    case 0:
        return definition.Id == rule.Value();
    case 1:
        return rule.Key().Get() != nullptr && definition.HasTag(rule.Key()->ToUtf8());
    case 2:
        return PvpTeamPicker::Compare(figure.ValueA(), rule.ValueComparison(), rule.Value());
    case 3:
        return PvpTeamPicker::Compare(figure.BonusAmount(), rule.ValueComparison(), rule.Value());
    case 4:
        return true;
    case 5:
        // teamCount is the size before the figure joins, so an upper bound must leave room for one
        // more. With a count of 3, "equal" and "at most" hold for 0 to 2 members and let a third
        // in; "less" holds for 0 or 1 and stops at two. Lower bounds always hold, as another
        // member can't break them.
        switch (rule.CountComparison())
        {
        case 0:
        case 4:
            return teamCount < rule.Count();
        case 2:
            return teamCount < rule.Count() - 1;
        case 1:
        case 3:
            return true;
        default:
            return false;
        }
    case 6:
        return definition.ValueA() == rule.Value();
    case 7:
        return figure.ValueB() > 0;
    default:
        return false;
    }
}

std::u16string Folded(const System::String& text)
{
    // Built from the text's length, and only A to Z are folded; accented and other letters must
    // match exactly.
    std::u16string folded(text.Chars(), static_cast<size_t>(text.Length()));
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

// Whether the definition's name holds the name of the catalogue's figure of the id, in
// either letter case; false without a catalogue, a figure or names.
bool NameHoldsCatalogFigure(const FigureDefinition& definition, int32_t figureId)
{
    // Each step passes a missing tuning, catalogue or figure on as null, so the single test below
    // covers them all.
    Game::Map::MapTuning* tuning = Game::Map::MapTuning::Installed();
    Ref<Game::Core::FigureCatalog> catalog = tuning != nullptr ? tuning->FigureCatalog() : nullptr;
    Ref<FigureDefinition> named = catalog != nullptr ? catalog->GetFigure(figureId) : nullptr;
    if (named == nullptr || named->Name.Get() == nullptr || definition.Name.Get() == nullptr)
        return false;
    // A substring match: a catalogue name "Knight" is found in "Dark knight" but not the other way
    // round.
    return Folded(*definition.Name.Get()).find(Folded(*named->Name.Get())) != std::u16string::npos;
}

// Requirement kinds: a level (0) or bonus (1) of at least the value, a name holding the
// catalogue figure's (2), the definition's second (3) or first (4) flag.
bool RequirementHolds(const FigureRequirement& requirement, const FigureInstance& figure, const FigureDefinition& definition)
{
    // Unlike the team rules, these look only at the figure and its definition; the size of the
    // team plays no part.
    switch (requirement.Kind())
    {
    case 0:
        return figure.ValueA() >= requirement.Value();
    case 1:
        return figure.BonusAmount() >= requirement.Value();
    case 2:
        return NameHoldsCatalogFigure(definition, requirement.FigureId());
    case 3:
        return definition.FlagB();
    case 4:
        return definition.FlagA();
    default:
        return false;
    }
}

void ReturnToPool(const Ref<NuvroEngine::GameObject>& model)
{
    // A model that is gone is skipped, so callers may pass one without testing it first.
    if (!NuvroEngine::Object::op_Implicit(model.Get()))
        return;
    Game::Core::ObjectPool::Release(model);
    Ref<NuvroEngine::Transform> placed = model->transform();
    // Undoes the half turn and the 0.7 scale that PlaceFigure gives a model, so the pooled object
    // does not carry them into its next use.
    placed->set_localRotation(NuvroEngine::Quaternion::identity());
    placed->set_localScale(Vector3{1, 1, 1});
}
} // namespace

bool PvpTeamPicker::Compare(int32_t left, int32_t comparison, int32_t right)
{
    // The figure's number stands on the left and the rule's on the right: level 5 with comparison
    // 3 and value 5 holds, with comparison 1 it does not.
    switch (comparison)
    {
    case 0:
        return left == right;
    case 1:
        return left > right;
    case 2:
        return left < right;
    case 3:
        return left >= right;
    case 4:
        return left <= right;
    default:
        return false;
    }
}

bool PvpTeamPicker::IsFigureAllowedFor(const FigureInstance* figure, const BattleSetup* setup, int32_t teamCount)
{
    if (figure == nullptr || figure->Definition.Get() == nullptr)
        return false;
    const FigureDefinition& definition = *figure->Definition.Get();
    // Tested before the set-up is looked at, so no rule, not even the "any figure" kind, can admit
    // an ineligible or defeated figure.
    if (!definition.get_TeamEligible() || figure->IsDefeated())
        return false;
    if (setup == nullptr)
        return true;
    // A rule list decides alone: one rule that holds is enough, an empty list refuses everyone,
    // and the figure requirements below are then never read.
    if (setup->m_Requirements.Get() != nullptr)
    {
        for (const Ref<TeamRequirement>& rule : *setup->m_Requirements.Get())
            if (rule.Get() != nullptr && RuleHolds(*rule.Get(), *figure, definition, teamCount))
                return true;
        return false;
    }
    // Here an empty list counts as no requirement and falls through to true, unlike the empty rule
    // list above.
    if (setup->m_FigureRequirements.Get() != nullptr && setup->m_FigureRequirements->Count() > 0)
    {
        for (const Ref<FigureRequirement>& requirement : *setup->m_FigureRequirements.Get())
            if (requirement.Get() != nullptr && RequirementHolds(*requirement.Get(), *figure, definition))
                return true;
        return false;
    }
    return true;
}

bool PvpTeamPicker::IsFigureAllowed(const Ref<FigureInstance>& figure) const
{
    // Without an owner or a battle team the size counts as 0, so size rules judge the figure as
    // the first to join.
    const int32_t teamCount = Owner != nullptr && Owner->get_BattleTeam() != nullptr ? Owner->get_BattleTeam()->Count() : 0;
    return IsFigureAllowedFor(figure.Get(), Setup.Get(), teamCount);
}

void PvpTeamPicker::PlaceFigure(Ref<FigureInstance> figure, Ref<TeamSlot> slot)
{
    // IsFigureAllowed also guarantees a definition, which the spawn below dereferences without a
    // test of its own.
    if (figure == nullptr || slot == nullptr || slot->HoldsFigure() || !IsFigureAllowed(figure))
        return;
    // Keeps a figure from standing on two slots, since IsFigureAllowed does not look at
    // membership.
    if (Owner != nullptr && Owner->IsInBattleTeam(figure))
        return;
    // A slot without a stand point places its model at the origin.
    const Vector3 stand = NuvroEngine::Object::op_Implicit(slot->StandPoint.Get()) ? slot->StandPoint->position() : Vector3{0, 0, 0};
    Ref<NuvroEngine::GameObject> model = Game::Core::ObjectPool::Spawn(figure->Definition->DisplayPrefabName, stand);
    if (model != nullptr)
    {
        Ref<NuvroEngine::Transform> placed = model->transform();
        placed->set_localRotation(NuvroEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
        placed->set_localScale(Vector3{0.7f, 0.7f, 0.7f});
        placed->set_position(stand);
    }
    if (NuvroEngine::Object::op_Implicit(slot->Renderer.Get()))
        slot->Renderer->set_enabled(true);
    // The slot is filled before the figure joins the team, so whatever reacts to the battle-team
    // change, RefreshCards included, runs with the slot already taken.
    slot->Model = model;
    slot->Figure = figure;
    if (Owner != nullptr)
        Owner->AddToBattleTeam(figure);
    // Comes after the joining, because the average is read from the owner's battle team.
    RefreshTeamValue();
}

void PvpTeamPicker::DropHeldFigure()
{
    // The model decides whether the hand is full; with none, the stage's markers and idle state
    // are left alone.
    if (HeldModel == nullptr)
        return;
    ReturnToPool(HeldModel);
    // Both fields are cleared together even if ReturnToPool skipped the model, so the hand never
    // keeps a figure without its model.
    HeldModel = nullptr;
    HeldFigure = nullptr;
    if (NuvroEngine::Object::op_Implicit(Stage.Get()))
    {
        Stage->HideSlotMarkers();
        Stage->SetIdleVisible(true);
    }
}

void PvpTeamPicker::CloseInfoPanel()
{
    // The panel must be showing and a card selected. After one close both conditions fail, so a
    // second call does not raise InfoClosed again.
    if (!NuvroEngine::Object::op_Implicit(InfoPanel.Get()) || !InfoPanel->gameObject()->activeSelf() || SelectedCard == nullptr)
        return;
    InfoPanel->gameObject()->SetActive(false);
    SelectedCard = nullptr;
    if (NuvroEngine::Object::op_Implicit(Stage.Get()))
    {
        Stage->HideSlotMarkers();
        Stage->SetIdleVisible(true);
    }
    // Raised last, so handlers find the panel hidden, the selection cleared and the stage back in
    // its idle look.
    InfoClosed.Invoke();
}
} // namespace Game::Online
