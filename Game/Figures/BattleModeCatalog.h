#pragma once
// The versus settings of the computer battles (the hub's bonus and streak experience, the
// extras and levels of computer figures) and the list of battle modes, each with its key,
// its screen texts and its rewards for a win and a loss.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
// The coins and experience a battle result grants.
class BattleReward : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kDefaultAmount = 100;

    void ctor()
    {
        Coins = kDefaultAmount;
        Xp = kDefaultAmount;
    }

    int32_t Coins;
    int32_t Xp;
};

class BattleMode : public NuvroEngine::ScriptableObject
{
public:
    void ctor();

    int32_t Order() const { return m_Order; }
    int32_t Id() const { return m_Id; }
    const ScriptRuntime::Ref<System::String>& Title() const { return m_Title; }
    const ScriptRuntime::Ref<System::String>& TitleKey() const { return m_TitleKey; }
    const ScriptRuntime::Ref<System::String>& Description() const { return m_Description; }
    const ScriptRuntime::Ref<System::String>& DescriptionKey() const { return m_DescriptionKey; }
    int32_t ModeKey() const { return m_ModeKey; }
    const ScriptRuntime::Ref<BattleReward>& WinReward() const { return m_WinReward; }
    const ScriptRuntime::Ref<BattleReward>& LossReward() const { return m_LossReward; }

    int32_t m_Order;
    int32_t m_Id;
    ScriptRuntime::Ref<System::String> m_Title;
    ScriptRuntime::Ref<System::String> m_TitleKey;
    ScriptRuntime::Ref<System::String> m_Description;
    ScriptRuntime::Ref<System::String> m_DescriptionKey;
    int32_t m_ModeKey;
    ScriptRuntime::Ref<BattleReward> m_WinReward;
    ScriptRuntime::Ref<BattleReward> m_LossReward;
};

class BattleModeCatalog : public NuvroEngine::ScriptableObject
{
public:
    using ModeList = System::Collections::Generic::List<ScriptRuntime::Ref<BattleMode>>;
    using IdList = System::Collections::Generic::List<int32_t>;

    void ctor();
    // Makes the mode list when the asset came without one.
    void OnEnable();

    const ScriptRuntime::Ref<ModeList>& get_Modes() const { return Modes; }
    // The first mode of the id, or none.
    ScriptRuntime::Ref<BattleMode> FindById(int32_t id) const;
    // One entry per id, in their order; none where no mode has the id.
    ScriptRuntime::Ref<ModeList> FindByIds(const ScriptRuntime::Ref<IdList>& ids) const;
    // The first mode of the key, or none.
    ScriptRuntime::Ref<BattleMode> FindByKey(int32_t key) const;
    // The next free id: one more than the last handed out.
    int32_t NextId();

    int32_t BonusXp;
    int32_t StreakXpPerStep;
    int32_t StreakCap;
    int32_t CpuHealthExtraMin;
    int32_t CpuHealthExtraMax;
    int32_t CpuStrengthExtraMin;
    int32_t CpuStrengthExtraMax;
    int32_t CpuLevelMin;
    int32_t CpuLevelMax;
    ScriptRuntime::Ref<ModeList> Modes;
    int32_t LastId;
};
} // namespace Game::Figures
