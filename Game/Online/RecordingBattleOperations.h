/*
 * Stands in for the battle and for the scenes around it, so that online code can run in a test
 * without either. Battle actions are turned into text and go through Note, which appends the line
 * and answers with the runs switch. Queries read public fields that the test sets beforehand, and
 * a few calls also change such a field. The scene flow half installs itself in the battle
 * controller while it exists, so it has to be created before the controller code that asks about
 * scenes and outlive it.
 */
#pragma once
// Test support: the battle as online play reaches it, recording every operation as a line
// ("UseAbility 12 flag 0 seed 7 meter 0.5 amount 2"), with the battle's presence, the ids it
// knows and the meters the test sets.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Game/Online/OnlineBattleController.h"
#include "Game/Online/OnlineBattleOperations.h"

namespace Game::Online
{
class RecordingBattleOperations : public OnlineBattleOperations
{
public:
    bool HasBattle() const override { return hasBattle; }
    bool HasCurrentSetup() const override { return hasSetup; }
    // The mode changes whatever runs says, since Note's result is dropped here; a test can check
    // either the field or the line.
    void HandOpponentToComputer() override
    {
        opponentMode = 0;
        Note("HandOpponentToComputer");
    }
    // The set starts empty, so every id is known until a test adds it. Abilities and status
    // effects share the set: adding 12 makes both ability 12 and status effect 12 unknown.
    bool IsKnownAbility(int32_t abilityId) const override { return unknownIds.count(abilityId) == 0; }
    bool IsKnownStatusEffect(int32_t statusEffectId) const override { return unknownIds.count(statusEffectId) == 0; }
    // std::to_string promotes the bool to int, so true gives "PauseBattle 1".
    void PauseBattle(bool greyOut) override { Note("PauseBattle " + std::to_string(greyOut)); }

    // The line is recorded even when runs is false, so a test can tell an operation that was tried
    // and failed from one that was not called. The result is the value of runs, not a judgement of
    // the arguments; an id in unknownIds is still recorded here.
    bool UseAbility(int32_t abilityId, bool flag, int32_t seed, float meterLevel, float amountB) override
    {
        return Note("UseAbility " + std::to_string(abilityId) + " flag " + std::to_string(flag) + " seed " + std::to_string(seed) + " meter " + Text(meterLevel) +
                    " amount " + Text(amountB));
    }
    bool SwapFigure(int32_t figureId) override { return Note("SwapFigure " + std::to_string(figureId)); }
    bool PlayFigureEvent(int32_t eventType, int32_t seed) override { return Note("FigureEvent " + std::to_string(eventType) + " seed " + std::to_string(seed)); }
    bool ApplyStatus(int32_t id, int32_t seed) override { return Note("ApplyStatus " + std::to_string(id) + " seed " + std::to_string(seed)); }
    bool TriggerStatus(int32_t id, int32_t seed) override { return Note("TriggerStatus " + std::to_string(id) + " seed " + std::to_string(seed)); }
    bool ActionRoll(int32_t seed) override { return Note("ActionRoll seed " + std::to_string(seed)); }
    bool ActionAdvance(int32_t seed) override { return Note("ActionAdvance seed " + std::to_string(seed)); }
    bool ActionReset(int32_t seed) override { return Note("ActionReset seed " + std::to_string(seed)); }
    bool GaugeSet(float value) override { return Note("GaugeSet " + Text(value)); }
    bool GaugeEntry(int32_t index, int32_t seed) override { return Note("GaugeEntry " + std::to_string(index) + " seed " + std::to_string(seed)); }
    bool GaugeFire(int32_t seed) override { return Note("GaugeFire seed " + std::to_string(seed)); }
    bool FigureTrigger(int32_t type, int32_t seed) override { return Note("FigureTrigger " + std::to_string(type) + " seed " + std::to_string(seed)); }

    // Returns nothing, so runs has no effect on it. An own drop at 1.5, 0, -2 is recorded as
    // "SpawnDrop own 1 at 1.5, 0, -2".
    void SpawnDrop(bool own, float x, float y, float depth) override
    {
        Note("SpawnDrop own " + std::to_string(own) + " at " + Text(x) + ", " + Text(y) + ", " + Text(depth));
    }
    void CollectOpponentDrop() override { Note("CollectOpponentDrop"); }
    void CollectOpponentTypedDrop(int32_t dropType) override { Note("CollectOpponentTypedDrop " + std::to_string(dropType)); }
    void ShowReaction(int32_t reactionId) override { Note("ShowReaction " + std::to_string(reactionId)); }

    bool BothFiguresActive() const override { return figuresActive; }
    float GetLocalMeterLevel() const override { return localMeter; }
    // Kept apart from localMeter, so setting the opponent's level does not change what
    // GetLocalMeterLevel returns.
    void SetOpponentMeterLevel(float level) override
    {
        opponentMeter = level;
        Note("SetOpponentMeterLevel " + Text(level));
    }

    // std::to_string writes six decimals, and this cuts the trailing zeros to keep expected lines
    // short. The search stops at the point, which protects zeros before it: 100 goes "100.000000",
    // "100.", "100", and 0.5 becomes "0.5". Values too small for six decimals read as "0".
    static std::string Text(float value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }

    bool hasBattle = true;
    bool hasSetup = true;
    // The set-up's opponent mode (1, the other player, until handed to the computer).
    int32_t opponentMode = 1;
    bool figuresActive = true;
    // Ids the battle does not know (abilities and status effects alike).
    std::set<int32_t> unknownIds;
    float localMeter = 0.0f;
    float opponentMeter = 0.0f;
    // Whether the operations find the battle objects they need.
    bool runs = true;
    // Holds the lines in call order, so it also shows the sequence of operations; nothing in this
    // class clears it.
    std::vector<std::string> lines;

private:
    // Appends first and answers second, which is why failed operations leave a line too.
    bool Note(std::string line)
    {
        lines.push_back(std::move(line));
        return runs;
    }
};

// Test support: the scenes around the battle as the battle controller sees them, counting
// the return scene's loads.
class RecordingSceneFlow : public OnlineBattleController::SceneFlow
{
public:
    // The controller is given this object's address, so the destructor takes it out again. It
    // installs null whichever flow is current, so keep one instance alive at a time.
    RecordingSceneFlow() { OnlineBattleController::InstallSceneFlow(this); }
    ~RecordingSceneFlow() override { OnlineBattleController::InstallSceneFlow(nullptr); }

    bool IsLoadingScene() const override { return loading; }
    // Counts the load but leaves loading as it is; a test that needs a scene load in progress sets
    // that field itself.
    void LoadReturnScene() override { ++returnLoads; }
    bool PreparationScreenExists() const override { return screenExists; }
    bool IsPreparationScreenLeaving() const override { return leaving; }
    // Stays true until the test resets it, so later queries see the screen as leaving.
    void SetPreparationScreenLeaving() override { leaving = true; }

    bool loading = false;
    bool screenExists = true;
    bool leaving = false;
    int32_t returnLoads = 0;
};
} // namespace Game::Online
