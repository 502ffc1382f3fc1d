// The front end reads the running battle's mode from the battle manager: the mode of the
// current set-up while a manager is alive, none otherwise. Installed when the battle's
// library loads.

#include "Game/Battle/BattleManager.h"
#include "Game/FrontEnd/FrontEndContext.h"

namespace Game::Battle
{
namespace
{
class ManagerRunningBattle final : public FrontEnd::IRunningBattle
{
public:
    int32_t BattleMode() const override
    {
        if (BattleManager::Instance() == nullptr)
            return FrontEnd::IFrontEndContext::kNoBattle;
        ScriptRuntime::Ref<BattleSetup> setup = BattleManager::CurrentSetup();
        return setup.Get() != nullptr ? setup->m_Mode : FrontEnd::IFrontEndContext::kNoBattle;
    }
};

ManagerRunningBattle s_ManagerRunningBattle;

struct ManagerRunningBattleInstaller
{
    ManagerRunningBattleInstaller() { FrontEnd::IRunningBattle::Install(&s_ManagerRunningBattle); }
};
const ManagerRunningBattleInstaller s_ManagerRunningBattleInstaller;
} // namespace
} // namespace Game::Battle
