/*
 * Fills new battle modes and catalogs with their defaults, looks modes up, and registers the
 * classes with the script runtime. The ctor methods set the starting values, and OnEnable then
 * supplies a mode list if there is none. The look-ups walk that list from the front and return the
 * stored mode objects themselves, so a change to a result changes the catalog's mode. The id
 * counter is separate from the list: adding a mode does not move it.
 */
#include "Game/Figures/BattleModeCatalog.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

void BattleMode::ctor()
{
    m_Order = 1;
    // -1 marks a mode without an id; NextId on a new catalog starts at 0, so the two don't
    // collide.
    m_Id = -1;
    m_Title = System::String::New("");
    m_TitleKey = System::String::New("");
    m_Description = System::String::New("");
    m_DescriptionKey = System::String::New("");
    // Each result gets its own reward object, so editing the win reward leaves the loss reward
    // alone.
    m_WinReward = ScriptRuntime::New<BattleReward>();
    m_LossReward = ScriptRuntime::New<BattleReward>();
}

void BattleModeCatalog::ctor()
{
    BonusXp = 30;
    StreakXpPerStep = 5;
    StreakCap = 10;
    CpuHealthExtraMin = 50;
    CpuHealthExtraMax = 90;
    CpuStrengthExtraMin = 5;
    CpuStrengthExtraMax = 10;
    CpuLevelMin = 8;
    CpuLevelMax = 13;
    // One below the first id, since NextId increments before it returns.
    LastId = -1;
}

void BattleModeCatalog::OnEnable()
{
    // A list that is already there is kept with its modes, so repeated enabling loses nothing.
    if (Modes.Get() == nullptr)
        Modes = ScriptRuntime::New<ModeList>();
}

Ref<BattleMode> BattleModeCatalog::FindById(int32_t id) const
{
    // A missing list counts as empty and null entries are skipped, so both end in a null result.
    if (Modes.Get() != nullptr)
        for (const Ref<BattleMode>& mode : *Modes.Get())
            if (mode.Get() != nullptr && mode->Id() == id)
                return mode;
    return nullptr;
}

// Calls FindById for each id, so the result always has as many entries as ids, and callers must
// expect nulls in it. Ids 3, 99, 3 with only mode 3 present give mode 3, null, mode 3. The ids
// list itself must not be null.
Ref<BattleModeCatalog::ModeList> BattleModeCatalog::FindByIds(const Ref<IdList>& ids) const
{
    Ref<ModeList> found = ScriptRuntime::New<ModeList>();
    for (int32_t id : *ids.Get())
        found->Add(FindById(id));
    return found;
}

// Keys need not be unique: of two modes with key 7, the one earlier in the list is returned.
Ref<BattleMode> BattleModeCatalog::FindByKey(int32_t key) const
{
    if (Modes.Get() != nullptr)
        for (const Ref<BattleMode>& mode : *Modes.Get())
            if (mode.Get() != nullptr && mode->ModeKey() == key)
                return mode;
    return nullptr;
}

int32_t BattleModeCatalog::NextId()
{
    // LastId is a registered field and keeps the id just returned: from -1 the calls give 0, then
    // 1. The ids in the list are not consulted.
    return ++LastId;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::BattleReward, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "BattleReward")
{
    using Game::Figures::BattleReward;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Coins", &BattleReward::Coins);
    c.Field("Xp", &BattleReward::Xp);
    c.Method("ctor", &BattleReward::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::BattleMode, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "BattleMode")
{
    using Game::Figures::BattleMode;
    c.Field("m_Order", &BattleMode::m_Order);
    c.Field("m_Id", &BattleMode::m_Id);
    c.Field("m_Title", &BattleMode::m_Title);
    c.Field("m_TitleKey", &BattleMode::m_TitleKey);
    c.Field("m_Description", &BattleMode::m_Description);
    c.Field("m_DescriptionKey", &BattleMode::m_DescriptionKey);
    c.Field("m_ModeKey", &BattleMode::m_ModeKey);
    c.Field("m_WinReward", &BattleMode::m_WinReward);
    c.Field("m_LossReward", &BattleMode::m_LossReward);
    c.Method("ctor", &BattleMode::ctor);
    c.Method("get_Order", &BattleMode::Order);
    c.Method("get_Id", &BattleMode::Id);
    c.Method("get_Title", &BattleMode::Title);
    c.Method("get_TitleKey", &BattleMode::TitleKey);
    c.Method("get_Description", &BattleMode::Description);
    c.Method("get_DescriptionKey", &BattleMode::DescriptionKey);
    c.Method("get_ModeKey", &BattleMode::ModeKey);
    c.Method("get_WinReward", &BattleMode::WinReward);
    c.Method("get_LossReward", &BattleMode::LossReward);
}

// The strings are the names the script side knows; renaming a C++ member does not change them, but
// they must stay in step with whatever looks them up.
NUVRO_SCRIPT_CLASS(Game::Figures::BattleModeCatalog, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "BattleModeCatalog")
{
    using Game::Figures::BattleModeCatalog;
    c.Field("BonusXp", &BattleModeCatalog::BonusXp);
    c.Field("StreakXpPerStep", &BattleModeCatalog::StreakXpPerStep);
    c.Field("StreakCap", &BattleModeCatalog::StreakCap);
    c.Field("CpuHealthExtraMin", &BattleModeCatalog::CpuHealthExtraMin);
    c.Field("CpuHealthExtraMax", &BattleModeCatalog::CpuHealthExtraMax);
    c.Field("CpuStrengthExtraMin", &BattleModeCatalog::CpuStrengthExtraMin);
    c.Field("CpuStrengthExtraMax", &BattleModeCatalog::CpuStrengthExtraMax);
    c.Field("CpuLevelMin", &BattleModeCatalog::CpuLevelMin);
    c.Field("CpuLevelMax", &BattleModeCatalog::CpuLevelMax);
    c.Field("Modes", &BattleModeCatalog::Modes);
    c.Field("LastId", &BattleModeCatalog::LastId);
    c.Method("ctor", &BattleModeCatalog::ctor);
    c.Method("OnEnable", &BattleModeCatalog::OnEnable);
    c.Method("get_Modes", &BattleModeCatalog::get_Modes);
    c.Method("FindById", &BattleModeCatalog::FindById);
    c.Method("FindByIds", &BattleModeCatalog::FindByIds);
    c.Method("FindByKey", &BattleModeCatalog::FindByKey);
    c.Method("NextId", &BattleModeCatalog::NextId);
}
