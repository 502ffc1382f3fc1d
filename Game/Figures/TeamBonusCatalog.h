#pragma once
// Team combination bonuses: sets of figure definitions that raise one stat kind when at
// least two different members stand in one team, by a pair amount or a trio amount; the
// catalog asset that lists them and picks the one bonus a team earns.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Figures
{
class TeamBonus : public ScriptRuntime::Object
{
public:
    using IdList = System::Collections::Generic::List<int32_t>;

    void ctor();

    int32_t Id() const { return m_Id; }
    const ScriptRuntime::Ref<System::String>& DescriptionKey() const { return m_DescriptionKey; }
    const ScriptRuntime::Ref<System::String>& NameKey() const { return m_NameKey; }
    const ScriptRuntime::Ref<System::String>& SpriteName() const { return m_SpriteName; }

    ScriptRuntime::Ref<IdList> FigureIds;
    int32_t StatKind;
    int32_t PairValue;
    int32_t TrioValue;
    NuvroEngine::Color FaceColor;
    NuvroEngine::Color OutlineColor;
    int32_t Priority;
    // Kept with the record; the choice of a team's bonus does not read it.
    bool IsActive;
    int32_t m_Id;
    ScriptRuntime::Ref<System::String> m_DescriptionKey;
    ScriptRuntime::Ref<System::String> m_NameKey;
    ScriptRuntime::Ref<System::String> m_SpriteName;
};

// The bonus a team earns: its stat kind and amount and the team figures taking part.
class TeamBonusResult : public ScriptRuntime::Object
{
public:
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureInstance>>;

    void ctor() { Figures = ScriptRuntime::New<FigureList>(); }
    bool HasBonus() const { return Figures->Count() > 1; }

    int32_t StatKind;
    int32_t Value;
    ScriptRuntime::Ref<FigureList> Figures;
};

class TeamBonusCatalog : public NuvroEngine::ScriptableObject
{
public:
    using BonusList = System::Collections::Generic::List<ScriptRuntime::Ref<TeamBonus>>;
    using IdList = TeamBonus::IdList;
    using FigureList = TeamBonusResult::FigureList;

    void ctor();
    // Makes the bonus list when the asset came without one.
    void OnEnable();

    const ScriptRuntime::Ref<BonusList>& Bonuses() const { return m_Bonuses; }
    // The first bonus of the id, or none.
    ScriptRuntime::Ref<TeamBonus> GetById(int32_t id) const;
    // One entry per id, in their order; none where no bonus has the id.
    ScriptRuntime::Ref<BonusList> GetByIds(const ScriptRuntime::Ref<IdList>& ids) const;
    int32_t NextId() { return ++LastId; }
    // The one bonus the team earns: more members present wins; a complete two-id bonus
    // replaces the choice so far unless a trio was found; equal counts go by priority,
    // the earlier bonus keeping a tie. Never none; an empty result without a bonus.
    ScriptRuntime::Ref<TeamBonusResult> Evaluate(const ScriptRuntime::Ref<FigureList>& figures) const;
    // The choice Evaluate makes: the chosen bonus's id (-1 for none) and how many different
    // members of it the figures hold.
    struct Choice
    {
        int32_t id = -1;
        int32_t count = 0;
    };
    Choice Choose(FigureList& figures) const;

    ScriptRuntime::Ref<BonusList> m_Bonuses;
    int32_t LastId;
};
} // namespace Game::Figures
