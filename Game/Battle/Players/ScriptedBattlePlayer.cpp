/*
 * Ties the fate of a whole team to one of its figures. Start looks that figure up and subscribes
 * to its Defeated event, the handler knocks out the rest of the team, and OnDestroy takes the
 * subscription back. TrySwap works apart from this and looks only at m_Stats.
 */
#include "Game/Battle/Players/ScriptedBattlePlayer.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
namespace
{
// A null anywhere on the way to the name counts as no match; otherwise the text must be equal.
bool HasFigureKey(const BattlePlayer::RecordRef& record, const char* key)
{
    return record != nullptr && record->Definition != nullptr && record->Definition->Name != nullptr && record->Definition->Name->ToUtf8() == key;
}
} // namespace

void ScriptedBattlePlayer::Start()
{
    BattlePlayer::Start();
    if (m_Team == nullptr)
        return;
    // The first match wins. Without one m_KeyFigure stays as it was, and if it is null nothing is
    // subscribed.
    for (const RecordRef& record : *m_Team.Get())
        if (HasFigureKey(record, kKeyFigureKey))
        {
            m_KeyFigure = record;
            break;
        }
    if (m_KeyFigure != nullptr)
        m_KeyFigure->add_Defeated(Game::Figures::FigureStats::ChangedHandler(this, &ScriptedBattlePlayer::OnKeyFigureDefeated));
}

void ScriptedBattlePlayer::OnDestroy()
{
    // The handler is built anew from the same object and method as in Start, so that it matches
    // the one added there.
    if (m_KeyFigure != nullptr)
        m_KeyFigure->remove_Defeated(Game::Figures::FigureStats::ChangedHandler(this, &ScriptedBattlePlayer::OnKeyFigureDefeated));
    BattlePlayer::OnDestroy();
}

void ScriptedBattlePlayer::OnKeyFigureDefeated()
{
    if (m_KeyFigure == nullptr)
        return;
    // Unsubscribing before the hits keeps a further Defeated from running this again.
    m_KeyFigure->remove_Defeated(Game::Figures::FigureStats::ChangedHandler(this, &ScriptedBattlePlayer::OnKeyFigureDefeated));
    if (m_Team == nullptr)
        return;
    // A copy: the hits' handlers may change the team list.
    std::vector<RecordRef> teammates;
    // Records are compared by identity, so another record with the same key is still hit.
    for (const RecordRef& record : *m_Team.Get())
        if (record != nullptr && record.Get() != m_KeyFigure.Get())
            teammates.push_back(record);
    // Health is read at each record's own turn, after the earlier hits: a record with 40 left gets
    // a hit built with 40.
    for (const RecordRef& record : teammates)
        record->TakeDamage(ScriptRuntime::New<HitResult>(record->Health(), 0, true));
}

bool ScriptedBattlePlayer::TrySwap()
{
    // Answered before the base class is asked, so none of its swap logic runs for this figure.
    if (HasFigureKey(m_Stats, kAnchorFigureKey))
        return false;
    return BattlePlayer::TrySwap();
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::ScriptedBattlePlayer, Game::Battle::BattlePlayer, "Game.Battle.dll", "Game.Battle", "ScriptedBattlePlayer")
{
    using Game::Battle::ScriptedBattlePlayer;
    c.Field("keyFigure", &ScriptedBattlePlayer::m_KeyFigure);
    c.Method("Start", &ScriptedBattlePlayer::Start).Virtual();
    c.Method("OnDestroy", &ScriptedBattlePlayer::OnDestroy).Virtual();
    c.Method("TrySwap", &ScriptedBattlePlayer::TrySwap).Virtual();
    c.Method("OnKeyFigureDefeated", &ScriptedBattlePlayer::OnKeyFigureDefeated);
}
