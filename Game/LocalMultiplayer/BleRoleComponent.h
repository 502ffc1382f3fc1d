#pragma once
// The low-energy plug-in's role component as the game holds it: a component whose device
// sits on the radio the platform layer installs (`InstallAir`). Every call goes straight to
// the device; initialising one role component starts the stack for every role component of
// its game object. With no radio installed the device is missing and initialising reports
// `kNoRadioError` through the error callback.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/BluetoothLE/BluetoothLE.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::LocalMultiplayer
{
class BleRoleComponent : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kNoRadioError = "No Bluetooth LE radio";

    // The radio every role component made from now on joins; null for none.
    static void InstallAir(BluetoothLE::Air* air);
    static BluetoothLE::Air* InstalledAir();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    void Initialise(BluetoothLE::TextCallback error, BluetoothLE::TextCallback status, BluetoothLE::DoneCallback ready);
    void StartCentral(std::string namePrefix, BluetoothLE::PeerCallback connected, BluetoothLE::PeerCallback disconnected, BluetoothLE::DataCallback data);
    void StopCentral(BluetoothLE::DoneCallback stopped);
    void Write(const BluetoothLE::PeerRef& peer, BluetoothLE::Bytes bytes, BluetoothLE::DoneCallback done);
    void StartPeripheral(std::string namePrefix, std::string deviceName, BluetoothLE::DoneCallback advertising, BluetoothLE::WrittenCallback written);
    void Notify(BluetoothLE::Bytes bytes);
    void StopPeripheral(BluetoothLE::DoneCallback stopped);
    void Deinitialise(BluetoothLE::DoneCallback done);

    // The device on the radio, or null when none was installed as the component woke.
    BluetoothLE::Device* Device() const { return m_Device.get(); }

private:
    std::unique_ptr<BluetoothLE::Device> m_Device;
};
} // namespace Game::LocalMultiplayer
