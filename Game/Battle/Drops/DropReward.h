#pragma once
// The reward of one drop: made on a game object of its own by the player's capsule, the
// computer's drops and the replay of the peer's drops, it waits for the end of the frame,
// applies its drop type to its figure's side with the drop settings' numbers and destroys
// its object. A seed other than -1 in an online battle draws its random numbers from that
// seed, and the shared sequence is put back afterwards.

#include <cstdint>

#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/Drops/DropEffects.h"
#include "Game/Battle/Drops/DropSettings.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class DropCapsule;

class DropReward : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kObjectPrefix = "DropReward_";
    static constexpr const char* kNoSettingsText = "DropReward: no drop settings, the drop gives nothing";
    static constexpr const char* kNoBoostText = "DropReward: no boost status is installed, the boost gives nothing";
    static constexpr const char* kResistedKey = "battle_resisted";
    static constexpr const char* kFirstCleanseEffectPath = "Effects/DropCleanse";
    static constexpr const char* kSecondCleanseEffectPath = "Effects/DropCleanseScreen";
    static constexpr float kTypeStatusValue = 3.0f;
    static constexpr float kMeterRaise = 0.3f;
    static constexpr int32_t kBatterySpacing = 60;
    static constexpr float kBatteryDepth = -800.0f;
    // The sound each type ends with (types 5 and 6 play none).
    static const char* const kTypeSounds[10];

    // A new object named by the prefix and the figure's definition key, with a reward
    // started on it.
    static ScriptRuntime::Ref<DropReward> Create(int32_t type, ScriptRuntime::Ref<BattleFigure> figure, ScriptRuntime::Ref<DropCapsule> capsule,
                                                 int32_t seed);

    void Init(int32_t dropType, ScriptRuntime::Ref<BattleFigure> dropFigure, ScriptRuntime::Ref<DropCapsule> dropCapsule, int32_t seed);

    ScriptRuntime::Ref<BattleFigure> figure;
    int32_t type;
    ScriptRuntime::Ref<DropCapsule> capsule;
    ScriptRuntime::Ref<DropSettings> settings;

private:
    ScriptRuntime::IEnumerator ApplyRoutine(int32_t seed);
    // Applies the type; false when its sound is not to be played.
    bool Apply();
    void Heal();
    void Boost();
    bool Freeze();
    void Cleanse();
    void Batteries();
    void PlaceStatus(DropStatusRequest request, bool onRecord);
    bool IsFirstSide() const;
};
} // namespace Game::Battle
