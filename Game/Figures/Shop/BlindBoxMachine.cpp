#include "Game/Figures/Shop/BlindBoxMachine.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures::Shop
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<BlindBoxMachine> s_MachineInstance;
} // namespace

Ref<BlindBoxMachine> BlindBoxMachine::get_Instance()
{
    return Ref<BlindBoxMachine>(s_MachineInstance.Get());
}

void BlindBoxMachine::ResetStatics()
{
    s_MachineInstance.Clear();
}

void BlindBoxMachine::Awake()
{
    s_MachineInstance.Set(Ref<BlindBoxMachine>(this));
}

void BlindBoxMachine::OnDestroy()
{
    if (s_MachineInstance.Get() == this)
        s_MachineInstance.Clear();
}
} // namespace Game::Figures::Shop

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::BlindBoxMachine, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "BlindBoxMachine")
{
    using Game::Figures::Shop::BlindBoxMachine;
    c.Method("Awake", &BlindBoxMachine::Awake);
    c.Method("OnDestroy", &BlindBoxMachine::OnDestroy);
}
