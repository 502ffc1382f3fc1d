#include "Game/LocalMultiplayer/BleRoleComponent.h"

#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::LocalMultiplayer
{
namespace
{
BluetoothLE::Air* s_Air = nullptr;
// Addresses only have to be unique on the air; a count gives that.
uint64_t s_NextAddress = 1;
// Live role components, so that initialising one starts the stack of its game object.
std::vector<BleRoleComponent*> s_Live;
} // namespace

void BleRoleComponent::InstallAir(BluetoothLE::Air* air)
{
    s_Air = air;
}

BluetoothLE::Air* BleRoleComponent::InstalledAir()
{
    return s_Air;
}

void BleRoleComponent::ResetStatics()
{
    s_Air = nullptr;
    s_NextAddress = 1;
    s_Live.clear();
}

void BleRoleComponent::Awake()
{
    if (s_Air != nullptr && m_Device == nullptr)
        m_Device = std::make_unique<BluetoothLE::Device>(*s_Air, "role-" + std::to_string(s_NextAddress++));
    s_Live.push_back(this);
}

void BleRoleComponent::OnDestroy()
{
    // Leaving the air ends the device's links and drops whatever it had queued.
    m_Device.reset();
    std::erase(s_Live, this);
}

void BleRoleComponent::Initialise(BluetoothLE::TextCallback error, BluetoothLE::TextCallback status, BluetoothLE::DoneCallback ready)
{
    if (m_Device == nullptr)
    {
        if (error)
            error(kNoRadioError);
        return;
    }
    // One stack serves every role of the device: the other role components of this game
    // object start with it and report their errors and progress the same way.
    for (BleRoleComponent* sibling : s_Live)
    {
        if (sibling != this && sibling->m_Device != nullptr && sibling->gameObject().Get() == gameObject().Get())
            sibling->m_Device->Initialise(error, status, nullptr);
    }
    m_Device->Initialise(std::move(error), std::move(status), std::move(ready));
}

void BleRoleComponent::StartCentral(std::string namePrefix, BluetoothLE::PeerCallback connected, BluetoothLE::PeerCallback disconnected,
                                    BluetoothLE::DataCallback data)
{
    if (m_Device != nullptr)
        m_Device->StartCentral(std::move(namePrefix), std::move(connected), std::move(disconnected), std::move(data));
}

void BleRoleComponent::StopCentral(BluetoothLE::DoneCallback stopped)
{
    if (m_Device != nullptr)
        m_Device->StopCentral(std::move(stopped));
}

void BleRoleComponent::Write(const BluetoothLE::PeerRef& peer, BluetoothLE::Bytes bytes, BluetoothLE::DoneCallback done)
{
    if (m_Device != nullptr)
        m_Device->Write(peer, std::move(bytes), std::move(done));
}

void BleRoleComponent::StartPeripheral(std::string namePrefix, std::string deviceName, BluetoothLE::DoneCallback advertising,
                                       BluetoothLE::WrittenCallback written)
{
    if (m_Device != nullptr)
        m_Device->StartPeripheral(std::move(namePrefix), std::move(deviceName), std::move(advertising), std::move(written));
}

void BleRoleComponent::Notify(BluetoothLE::Bytes bytes)
{
    if (m_Device != nullptr)
        m_Device->Notify(std::move(bytes));
}

void BleRoleComponent::StopPeripheral(BluetoothLE::DoneCallback stopped)
{
    if (m_Device != nullptr)
        m_Device->StopPeripheral(std::move(stopped));
}

void BleRoleComponent::Deinitialise(BluetoothLE::DoneCallback done)
{
    for (BleRoleComponent* sibling : s_Live)
    {
        if (sibling != this && sibling->m_Device != nullptr && sibling->gameObject().Get() == gameObject().Get())
            sibling->m_Device->Deinitialise(nullptr);
    }
    if (m_Device != nullptr)
        m_Device->Deinitialise(std::move(done));
}
} // namespace Game::LocalMultiplayer

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::BleRoleComponent, NuvroEngine::NovaBehaviour, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "BleRoleComponent")
{
    using Game::LocalMultiplayer::BleRoleComponent;
    c.Method("Awake", &BleRoleComponent::Awake);
    c.Method("OnDestroy", &BleRoleComponent::OnDestroy);
}
