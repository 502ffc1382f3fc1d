/*
 * Runs a panel whose buttons start and stop a Bluetooth LE role, and mirrors the target's rotation
 * between devices. Local turns enter through OnRotated and remote ones through the data handlers;
 * both reach SendRotation, the remote ones just on a central. m_Sending admits one send at a time,
 * and a rotation offered meanwhile is dropped, not queued. With several peers the send spreads
 * over frames: Update writes to the peer at relayIndex, and the end of that write sets
 * relayPending for the next. ApplyReceived stores a rotation and Update later turns the target.
 */
#include "Game/LocalMultiplayer/BleDeviceList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Game/Core/Ui/InputAxisRotator.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/Text.h"

namespace Game::LocalMultiplayer
{
using BluetoothLE::Bytes;
using BluetoothLE::PeerRef;
using NuvroEngine::Quaternion;
using ScriptRuntime::Ref;

namespace
{
void NativeLog(const std::string& text)
{
    NuvroEngine::Debug::Log(Ref<ScriptRuntime::Object>(System::String::New(BleDeviceList::kLogPrefix + text).Get()));
}

// The cast relies on the thrown script object being a System.Exception.
void LogScriptException(const ScriptRuntime::ScriptException& exception)
{
    NuvroEngine::Debug::LogException(Ref<System::Exception>(static_cast<System::Exception*>(exception.GetException())));
}
} // namespace

// Copies the floats in the host's byte order, so the little-endian layout needs a little-endian
// host. The identity (0, 0, 0, 1) gives twelve zero bytes and then 00 00 80 3F.
std::array<uint8_t, kRotationMessageSize> EncodeRotation(const Quaternion& rotation)
{
    std::array<uint8_t, kRotationMessageSize> message{};
    const float components[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    std::memcpy(message.data(), components, sizeof(components));
    return message;
}

// Bytes past the sixteenth are ignored: a 20-byte message decodes from its first 16. `error` may
// be null and is written just on failure.
std::optional<Quaternion> DecodeRotation(std::span<const uint8_t> bytes, std::string* error)
{
    if (bytes.size() < kRotationMessageSize)
    {
        if (error != nullptr)
            *error = "A rotation message needs " + std::to_string(kRotationMessageSize) + " bytes, not " + std::to_string(bytes.size()) + ".";
        return std::nullopt;
    }
    float components[4];
    // Copied rather than cast, since the span need not be aligned for floats.
    std::memcpy(components, bytes.data(), sizeof(components));
    for (float component : components)
    {
        // A NaN or infinity would otherwise reach the target's transform and, through a central,
        // the other peers.
        if (!std::isfinite(component))
        {
            if (error != nullptr)
                *error = "A rotation message holds a component that is not a finite number.";
            return std::nullopt;
        }
    }
    return Quaternion{components[0], components[1], components[2], components[3]};
}

void BleDeviceList::ctor()
{
    isCentral = true;
    receivedRotation = Quaternion::identity();
    // Callbacks hold this handle weakly instead of a bare `this`; OnDestroy releases it, after
    // which their lock fails and they do nothing.
    m_Alive = std::make_shared<BleDeviceList*>(this);
}

void BleDeviceList::OnDestroy()
{
    m_Alive.reset();
}

void BleDeviceList::Start()
{
    ShowSetup(true);
    SetTargetShown(false);
    // A role component that is already assigned is neither looked up nor initialised here.
    if (roleComponent.Get() == nullptr)
    {
        roleComponent = gameObject()->GetComponent<BleRoleComponent>();
        if (roleComponent.Get() != nullptr)
        {
            // The error handler captures nothing and can outlive the panel; the status handler
            // touches the panel, so it locks the handle first.
            roleComponent->Initialise([](const std::string& text) { NativeLog("Error: " + text); },
                                      [alive = std::weak_ptr<BleDeviceList*>(m_Alive)](const std::string& text) {
                                          if (auto panel = alive.lock())
                                              (*panel)->OnStatus(text);
                                      },
                                      nullptr);
        }
    }
    // The target's rotator reports each turn it makes, and the turn goes to the peers.
    if (target.Get() != nullptr)
        if (const Ref<Game::Core::InputAxisRotator> rotator = target->GetComponent<Game::Core::InputAxisRotator>(); rotator != nullptr)
            rotator->set_OnRotated(Game::Core::InputAxisRotator::RotationCallback(this, &BleDeviceList::OnRotated));
}

// Each panel is optional. The running panel is shown exactly when the setup panels are hidden.
void BleDeviceList::ShowSetup(bool setup)
{
    if (setupPanelA.Get() != nullptr)
        setupPanelA->SetActive(setup);
    if (setupPanelB.Get() != nullptr)
        setupPanelB->SetActive(setup);
    if (runningPanel.Get() != nullptr)
        runningPanel->SetActive(!setup);
}

void BleDeviceList::SetTargetShown(bool shown)
{
    if (target.Get() != nullptr)
        target->SetActive(shown);
}

void BleDeviceList::SetStatus(const std::string& text)
{
    if (statusText.Get() != nullptr)
        statusText->set_text(System::String::New(text));
}

// A text field that is not assigned reads as empty, so OnButton reports it like a name left blank.
std::string BleDeviceList::Typed(const Ref<NuvroEngine::UI::Text>& text) const
{
    return text.Get() != nullptr ? System::String::Utf8Of(text->text()) : std::string();
}

// The button's object name picks the action; an unknown name does nothing.
void BleDeviceList::OnButton(Ref<NuvroEngine::GameObject> button)
{
    if (button.Get() == nullptr || roleComponent.Get() == nullptr)
        return;
    const std::string name = System::String::Utf8Of(button->name());
    // The plug-in calls back into the panel until the panel is gone, never after.
    const auto guard = [alive = std::weak_ptr<BleDeviceList*>(m_Alive)](auto member) {
        return [alive, member](auto&&... arguments) {
            if (auto panel = alive.lock())
            {
                // ApplyReceived raises on a malformed message. Catching here logs that and keeps
                // the script exception from unwinding into the code that made the callback.
                try
                {
                    ((**panel).*member)(arguments...);
                }
                catch (const ScriptRuntime::ScriptException& exception)
                {
                    LogScriptException(exception);
                }
            }
        };
    };
    if (name == kStartCentralButton)
    {
        const std::string prefix = Typed(nameText);
        if (prefix.empty())
        {
            SetStatus(kMissingNameError);
            return;
        }
        SetStatus("");
        m_LastSender = nullptr;
        relayIndex = 0;
        // A send left open by an earlier run would make SendRotation refuse every later one.
        m_Sending = false;
        isCentral = true;
        ShowSetup(false);
        SetTargetShown(false);
        roleComponent->StartCentral(prefix, guard(&BleDeviceList::OnConnected), guard(&BleDeviceList::OnDisconnected),
                                    guard(&BleDeviceList::OnDataAsCentral));
    }
    else if (name == kStartPeripheralButton)
    {
        const std::string advertised = Typed(nameText);
        const std::string deviceName = Typed(deviceNameText);
        if (advertised.empty() || deviceName.empty())
        {
            SetStatus(kMissingNamesError);
            return;
        }
        SetStatus("");
        isCentral = false;
        ShowSetup(false);
        SetTargetShown(false);
        roleComponent->StartPeripheral(advertised, deviceName, guard(&BleDeviceList::OnAdvertising), guard(&BleDeviceList::OnDataAsPeripheral));
    }
    else if (name == kStopButton)
    {
        // isCentral still tells which role was started last, and the setup panels return only once
        // the stop callback arrives.
        if (isCentral)
        {
            // With the list gone, a relay under way ends at its next step, because no index is in
            // range.
            m_Peers.reset();
            roleComponent->StopCentral(guard(&BleDeviceList::OnCentralStopped));
        }
        else
            roleComponent->StopPeripheral(guard(&BleDeviceList::OnPeripheralStopped));
    }
}

void BleDeviceList::OnRotated(float x, float y, float z, float w)
{
    // A local turn has no sender. With an old sender left here, the one-peer case in SendRotation
    // would take the turn for an echo and not write it.
    m_LastSender = nullptr;
    SendRotation(nullptr, Quaternion{x, y, z, w});
}

void BleDeviceList::OnConnected(const PeerRef& peer)
{
    if (!m_Peers)
        m_Peers.emplace();
    // A peer reported twice is kept once; a second entry would get each relayed rotation twice.
    if (std::find(m_Peers->begin(), m_Peers->end(), peer) != m_Peers->end())
        return;
    m_Peers->push_back(peer);
    if (target.Get() != nullptr)
    {
        SetTargetShown(true);
        // Brings the newcomer to the current rotation without waiting for the next turn.
        SendRotation(peer, target->transform()->rotation());
    }
}

void BleDeviceList::OnDisconnected(const PeerRef& peer)
{
    if (m_Peers)
        std::erase(*m_Peers, peer);
}

void BleDeviceList::OnDataAsCentral(const PeerRef& peer, const std::string&, const Bytes& bytes)
{
    // Set before ApplyReceived, which relays within the same call and must know whom to leave out.
    m_LastSender = peer;
    ApplyReceived(bytes);
}

void BleDeviceList::OnDataAsPeripheral(const std::string&, const std::string&, const Bytes& bytes)
{
    // StartPeripheral is given no connection handler, so the first data to arrive is what shows
    // the target.
    SetTargetShown(true);
    ApplyReceived(bytes);
}

void BleDeviceList::OnAdvertising()
{
    OnStatus(kAdvertisingStatus);
}

void BleDeviceList::OnStatus(const std::string& text)
{
    SetStatus(text);
    NativeLog(text);
}

void BleDeviceList::OnCentralStopped()
{
    ShowSetup(true);
    SetTargetShown(false);
}

void BleDeviceList::OnPeripheralStopped()
{
    ShowSetup(true);
    SetTargetShown(false);
}

void BleDeviceList::ApplyReceived(const Bytes& bytes)
{
    std::string error;
    const std::optional<Quaternion> rotation = DecodeRotation(bytes, &error);
    if (!rotation)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", error.c_str());
    // Update applies this later, so of several messages within one frame the last one wins.
    receivedRotation = *rotation;
    // A peripheral stops here; notifying what it just heard would send the rotation back to its
    // central.
    if (isCentral)
        SendRotation(nullptr, *rotation);
}

void BleDeviceList::SendRotation(const PeerRef& peer, Quaternion rotation)
{
    if (m_Sending || roleComponent.Get() == nullptr)
        return;
    m_Sending = true;
    const std::array<uint8_t, kRotationMessageSize> encoded = EncodeRotation(rotation);
    Bytes message(encoded.begin(), encoded.end());
    if (!isCentral)
    {
        // Notify takes no done callback, so the send ends at once.
        roleComponent->Notify(std::move(message));
        m_Sending = false;
        return;
    }
    if (peer != nullptr)
    {
        WriteTo(peer, message, &BleDeviceList::EndSend);
        return;
    }
    // A central without a given peer sends to all: none ends the send, one is written directly,
    // two or more go through the relay in Update.
    const size_t count = m_Peers ? m_Peers->size() : 0;
    if (count == 0)
    {
        m_LastSender = nullptr;
        m_Sending = false;
        return;
    }
    if (count == 1)
    {
        if (m_LastSender != nullptr)
        {
            // The only peer is the one the rotation came from.
            m_LastSender = nullptr;
            m_Sending = false;
            return;
        }
        WriteTo(m_Peers->front(), message, &BleDeviceList::EndSend);
        return;
    }
    relayIndex = 0;
    // The message must outlive this call, as the relay takes several frames; m_Sending stays set
    // until the relay ends.
    m_RelayData = std::move(message);
    relayPending = true;
}

void BleDeviceList::WriteTo(const PeerRef& peer, const Bytes& bytes, void (BleDeviceList::*done)())
{
    // Numbers start at 1, which leaves 0 free for no write. The number is stored before Write is
    // called, so a confirmation that comes during the call still matches.
    const uint64_t write = ++m_LastWrite;
    m_OutstandingWrite = write;
    m_OutstandingFrames = 0;
    m_OutstandingDone = done;
    roleComponent->Write(peer, bytes, [alive = std::weak_ptr<BleDeviceList*>(m_Alive), write, done] {
        if (auto panel = alive.lock())
            (*panel)->OnWriteDone(write, done);
    });
}

void BleDeviceList::OnWriteDone(uint64_t write, void (BleDeviceList::*done)())
{
    // A confirmation that comes after its write was given up on belongs to no send.
    if (write != m_OutstandingWrite)
        return;
    // Cleared before `done` runs, so a second confirmation of the same write no longer matches and
    // cannot advance the relay twice.
    m_OutstandingWrite = 0;
    (this->*done)();
}

void BleDeviceList::EndSend()
{
    m_Sending = false;
}

// Moves the relay on by one peer, whether that peer was written, given up on or skipped as the
// sender. With peers A, B, C and sender B: A is written, index 1 is skipped, C is written at index
// 2, and index 3 ends the send.
void BleDeviceList::RelayStep()
{
    ++relayIndex;
    if (m_Peers && relayIndex < static_cast<int32_t>(m_Peers->size()))
        relayPending = true;
    else
    {
        m_RelayData.reset();
        m_Sending = false;
    }
}

void BleDeviceList::Update()
{
    // The count grows once per frame, so with a budget of 300 the write is given up on in the
    // 301st update. Without this, one lost confirmation would block sending for good.
    if (m_OutstandingWrite != 0 && ++m_OutstandingFrames > kWriteDoneFrameBudget)
    {
        NativeLog("A write got no confirmation; sending resumes");
        OnWriteDone(m_OutstandingWrite, m_OutstandingDone);
    }
    if (relayPending)
    {
        // Cleared first, because RelayStep may set it again below to ask for the next frame.
        relayPending = false;
        // Checked anew, since peers can leave or the list can be reset between frames.
        if (m_RelayData && m_Peers && relayIndex >= 0 && relayIndex < static_cast<int32_t>(m_Peers->size()))
        {
            const PeerRef peer = (*m_Peers)[static_cast<size_t>(relayIndex)];
            if (peer == m_LastSender)
                RelayStep();
            else
                WriteTo(peer, *m_RelayData, &BleDeviceList::RelayStep);
        }
        else
        {
            m_RelayData.reset();
            m_Sending = false;
        }
    }
    // The identity marks that no rotation is waiting; it is put back after use so that each one is
    // applied once and local turns are not overwritten every frame.
    if (Quaternion::op_Inequality(receivedRotation, Quaternion::identity()))
    {
        if (target.Get() != nullptr)
            target->transform()->set_rotation(receivedRotation);
        receivedRotation = Quaternion::identity();
    }
}
} // namespace Game::LocalMultiplayer

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::BleDeviceList, NuvroEngine::NovaBehaviour, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "BleDeviceList")
{
    using Game::LocalMultiplayer::BleDeviceList;
    // Marks the state of a running session, which is not saved with the component, unlike the
    // references to scene objects.
    constexpr uint32_t runtimeOnly = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("roleComponent", &BleDeviceList::roleComponent);
    c.Field("isCentral", &BleDeviceList::isCentral, runtimeOnly);
    c.Field("relayPending", &BleDeviceList::relayPending, runtimeOnly);
    c.Field("relayIndex", &BleDeviceList::relayIndex, runtimeOnly);
    c.Field("receivedRotation", &BleDeviceList::receivedRotation, runtimeOnly);
    c.Field("target", &BleDeviceList::target);
    c.Field("statusText", &BleDeviceList::statusText);
    c.Field("nameText", &BleDeviceList::nameText);
    c.Field("deviceNameText", &BleDeviceList::deviceNameText);
    c.Field("setupPanelA", &BleDeviceList::setupPanelA);
    c.Field("setupPanelB", &BleDeviceList::setupPanelB);
    c.Field("runningPanel", &BleDeviceList::runningPanel);
    // Handlers that take native peer, byte or string types are not registered; the role component
    // reaches them through C++ callbacks.
    c.Method(".ctor", &BleDeviceList::ctor);
    c.Method("Start", &BleDeviceList::Start);
    c.Method("Update", &BleDeviceList::Update);
    c.Method("OnDestroy", &BleDeviceList::OnDestroy);
    c.Method("OnButton", &BleDeviceList::OnButton);
    c.Method("OnRotated", &BleDeviceList::OnRotated);
    c.Method("OnAdvertising", &BleDeviceList::OnAdvertising);
    c.Method("OnCentralStopped", &BleDeviceList::OnCentralStopped);
    c.Method("OnPeripheralStopped", &BleDeviceList::OnPeripheralStopped);
}
