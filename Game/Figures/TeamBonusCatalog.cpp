/*
 * Picks the one team combination bonus a list of figures earns and reports its stat kind, its
 * amount and the figures taking part. Evaluate hands the team to Choose, which reduces it to
 * distinct definition ids in a TeamIds and walks the catalog once, counting how many of those ids
 * each bonus lists. Choose returns only an id and a count; Evaluate turns the id back into a bonus
 * through GetById and gathers the figures. The order of m_Bonuses matters, because each bonus is
 * weighed against the best one before it. The blocks at the end register the three classes with
 * the script runtime.
 */
#include "Game/Figures/TeamBonusCatalog.h"

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// Gives -1 when the figure or its definition is missing, so a caller that may compare with a
// listed id of -1 has to test for the definition itself, as Evaluate does.
int32_t DefinitionIdOf(const Ref<FigureInstance>& figure)
{
    return figure.Get() != nullptr && figure->Definition.Get() != nullptr ? figure->Definition->Id : -1;
}

bool Holds(TeamBonus::IdList& ids, int32_t id)
{
    for (int32_t member : ids)
        if (member == id)
            return true;
    return false;
}

// The distinct definition ids of the team's figures, in team order. A team is a handful of
// figures, so the ids are kept on the stack up to a size no team reaches and in a vector
// beyond it.
class TeamIds
{
public:
    explicit TeamIds(TeamBonusCatalog::FigureList& figures)
    {
        for (const Ref<FigureInstance>& figure : figures)
        {
            // Empty slots and figures without a definition add no id, so they cannot count toward
            // a bonus.
            if (figure.Get() == nullptr || figure->Definition.Get() == nullptr)
                continue;
            const int32_t id = figure->Definition->Id;
            if (!Contains(id))
                Add(id);
        }
    }
    // How many of the ids the bonus lists: the count of its different members present.
    int32_t CountHeldBy(TeamBonus::IdList& bonusIds) const
    {
        // The vector is filled only once a ninth distinct id arrives; with exactly eight, the ids
        // are still in m_Inline.
        if (m_Count > kInline)
        {
            int32_t count = 0;
            for (int32_t id : m_Spilled)
                count += Holds(bonusIds, id) ? 1 : 0;
            return count;
        }
        // One bit per team id that some member matches: the compares run without an early
        // exit, which would mispredict on nearly every bonus.
        uint32_t held = 0;
        // A member the bonus lists twice sets the same bit again and so counts once. With team ids
        // 4, 1, 2 and members 1, 1, 2 the bits are binary 110, a count of 2.
        for (int32_t member : bonusIds)
            for (size_t i = 0; i < m_Count; ++i)
                held |= uint32_t(m_Inline[i] == member) << i;
        // The bits counted in place (a library call without a population-count instruction).
        held = held - ((held >> 1) & 0x55u);
        // Two-bit counts are summed into four-bit ones, and the return folds those together. Held
        // bits of binary 1110 are 9 after the step above (two-bit counts 2 and 1), 3 here and 3 at
        // the end.
        held = (held & 0x33u) + ((held >> 2) & 0x33u);
        return int32_t((held + (held >> 4)) & 0x0Fu);
    }

private:
    static constexpr size_t kInline = 8;
    // The masks 0x55, 0x33 and 0x0F cover eight bits, so a larger kInline would need wider masks
    // and a further fold in CountHeldBy.
    static_assert(kInline <= 8, "the held bits are counted as one byte");

    const int32_t* Data() const { return m_Count <= kInline ? m_Inline : m_Spilled.data(); }
    bool Contains(int32_t id) const
    {
        const int32_t* ids = Data();
        for (size_t i = 0; i < m_Count; ++i)
            if (ids[i] == id)
                return true;
        return false;
    }
    void Add(int32_t id)
    {
        if (m_Count < kInline)
            m_Inline[m_Count] = id;
        else
        {
            // The ninth id first moves the other eight over in order, because from then on Data
            // and CountHeldBy read only the vector.
            if (m_Count == kInline)
                m_Spilled.assign(m_Inline, m_Inline + kInline);
            m_Spilled.push_back(id);
        }
        ++m_Count;
    }

    // Not initialised: only the entries below m_Count hold ids, so no loop may run past it.
    int32_t m_Inline[kInline];
    std::vector<int32_t> m_Spilled;
    size_t m_Count = 0;
};
} // namespace

void TeamBonus::ctor()
{
    FigureIds = ScriptRuntime::New<IdList>();
    PairValue = 2;
    TrioValue = 5;
    FaceColor = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    OutlineColor = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    IsActive = true;
    // The same value Choose starts its best id with, so a bonus without an id of its own is passed
    // over while nothing is chosen yet.
    m_Id = -1;
    m_DescriptionKey = System::String::New("");
    m_NameKey = System::String::New("");
    m_SpriteName = System::String::New("");
}

void TeamBonusCatalog::ctor()
{
    m_Bonuses = ScriptRuntime::New<BonusList>();
    // NextId increments before it returns, so the first id handed out is 0.
    LastId = -1;
}

void TeamBonusCatalog::OnEnable()
{
    if (m_Bonuses.Get() == nullptr)
        m_Bonuses = ScriptRuntime::New<BonusList>();
}

Ref<TeamBonus> TeamBonusCatalog::GetById(int32_t id) const
{
    if (m_Bonuses.Get() != nullptr)
        for (const Ref<TeamBonus>& bonus : *m_Bonuses.Get())
            if (bonus.Get() != nullptr && bonus->Id() == id)
                return bonus;
    return nullptr;
}

Ref<TeamBonusCatalog::BonusList> TeamBonusCatalog::GetByIds(const Ref<IdList>& ids) const
{
    Ref<BonusList> found = ScriptRuntime::New<BonusList>();
    for (int32_t id : *ids.Get())
        found->Add(GetById(id));
    return found;
}

// Order decides between pairs: a complete pair replaces an earlier partial pair whatever its
// priority, while a partial pair of higher priority that comes later replaces the complete one in
// turn.
TeamBonusCatalog::Choice TeamBonusCatalog::Choose(FigureList& figures) const
{
    Choice best;
    if (m_Bonuses.Get() == nullptr)
        return best;
    int32_t bestPriority = -1;
    bool foundTrio = false;
    const TeamIds team(figures);
    for (const Ref<TeamBonus>& bonus : *m_Bonuses.Get())
    {
        if (bonus.Get() == nullptr || bonus->FigureIds.Get() == nullptr)
            continue;
        const int32_t count = team.CountHeldBy(*bonus->FigureIds.Get());
        // A single member is no combination. The id test also passes over another bonus that
        // shares the current choice's id.
        if (count < 2 || bonus->Id() == best.id)
            continue;
        const bool completePair = bonus->FigureIds->Count() == 2 && count == 2 && !foundTrio;
        const bool higherPriority = count == best.count && (count == 2 || count == 3) && bonus->Priority > bestPriority;
        // For a team of 1 and 2, bonus 1 listing 1, 2, 3 at priority 5 wins first, as 2 beats 0.
        // Bonus 2 listing 1, 2 at priority 0 only ties on count but is a complete pair, so it
        // takes over and bestPriority drops to 0.
        if (count > best.count || completePair || higherPriority)
        {
            best = {bonus->Id(), count};
            bestPriority = bonus->Priority;
            foundTrio = foundTrio || count == 3;
        }
    }
    return best;
}

Ref<TeamBonusResult> TeamBonusCatalog::Evaluate(const Ref<FigureList>& figures) const
{
    Ref<TeamBonusResult> result = ScriptRuntime::New<TeamBonusResult>();
    if (figures.Get() == nullptr || figures->Count() <= 1)
        return result;
    const Choice choice = Choose(*figures.Get());
    if (choice.id < 0)
        return result;

    const Ref<TeamBonus> chosen = GetById(choice.id);
    // The bonus's own id order is the outer loop, so the figures come out in that order rather
    // than in team order. Figures that share a definition are all added.
    for (int32_t id : *chosen->FigureIds.Get())
        for (const Ref<FigureInstance>& figure : *figures.Get())
            if (figure.Get() != nullptr && figure->Definition.Get() != nullptr && DefinitionIdOf(figure) == id)
                result->Figures->Add(figure);
    result->StatKind = chosen->StatKind;
    // The amount goes by different members, not by figures added: a team of 1, 1, 2 puts three
    // figures into the result and still pays PairValue.
    result->Value = choice.count == 2 ? chosen->PairValue : (choice.count == 3 ? chosen->TrioValue : 0);
    return result;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::TeamBonus, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "TeamBonus")
{
    using Game::Figures::TeamBonus;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("FigureIds", &TeamBonus::FigureIds);
    c.Field("StatKind", &TeamBonus::StatKind);
    c.Field("PairValue", &TeamBonus::PairValue);
    c.Field("TrioValue", &TeamBonus::TrioValue);
    c.Field("FaceColor", &TeamBonus::FaceColor);
    c.Field("OutlineColor", &TeamBonus::OutlineColor);
    c.Field("Priority", &TeamBonus::Priority);
    c.Field("IsActive", &TeamBonus::IsActive);
    c.Field("m_Id", &TeamBonus::m_Id);
    c.Field("m_DescriptionKey", &TeamBonus::m_DescriptionKey);
    c.Field("m_NameKey", &TeamBonus::m_NameKey);
    c.Field("m_SpriteName", &TeamBonus::m_SpriteName);
    c.Method("ctor", &TeamBonus::ctor);
    c.Method("get_Id", &TeamBonus::Id);
    c.Method("get_DescriptionKey", &TeamBonus::DescriptionKey);
    c.Method("get_NameKey", &TeamBonus::NameKey);
    c.Method("get_SpriteName", &TeamBonus::SpriteName);
}

NUVRO_SCRIPT_CLASS(Game::Figures::TeamBonusResult, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "TeamBonusResult")
{
    using Game::Figures::TeamBonusResult;
    c.Field("StatKind", &TeamBonusResult::StatKind);
    c.Field("Value", &TeamBonusResult::Value);
    c.Field("Figures", &TeamBonusResult::Figures);
    c.Method("ctor", &TeamBonusResult::ctor);
    c.Method("get_HasBonus", &TeamBonusResult::HasBonus);
}

// Choose has no entry here; Evaluate is the registered way to its answer.
NUVRO_SCRIPT_CLASS(Game::Figures::TeamBonusCatalog, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "TeamBonusCatalog")
{
    using Game::Figures::TeamBonusCatalog;
    c.Field("m_Bonuses", &TeamBonusCatalog::m_Bonuses);
    c.Field("LastId", &TeamBonusCatalog::LastId);
    c.Method("ctor", &TeamBonusCatalog::ctor);
    c.Method("OnEnable", &TeamBonusCatalog::OnEnable);
    c.Method("get_Bonuses", &TeamBonusCatalog::Bonuses);
    c.Method("GetById", &TeamBonusCatalog::GetById);
    c.Method("GetByIds", &TeamBonusCatalog::GetByIds);
    c.Method("NextId", &TeamBonusCatalog::NextId);
    c.Method("Evaluate", &TeamBonusCatalog::Evaluate);
}
