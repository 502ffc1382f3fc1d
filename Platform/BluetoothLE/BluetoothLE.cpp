/*
 * Simulates radio links between devices in one process, with a queue of posted actions in place of
 * real latency. A device changes its own state at once, but its callbacks and the data it sends
 * are posted to the air and run when the air is stepped. After the due actions have run, a step
 * links scanning centrals with advertising peripherals. A connection is held on both sides, as a
 * link in the central and a subscriber in the peripheral, and both must be added and removed
 * together. The air must outlive its devices, since they refer to it until they are destroyed.
 */
#include "Platform/BluetoothLE/BluetoothLE.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace BluetoothLE
{
Device::Device(Air& air, std::string address) : m_Air(air), m_Address(std::move(address))
{
    m_Air.Register(this);
}

// Leaving the air also cancels the actions posted for this device, which hold a raw pointer to it.
Device::~Device()
{
    m_Air.Unregister(this);
}

void Device::ReportError(const std::string& text)
{
    if (m_Error)
        m_Error(text);
}

Device::Link* Device::FindLink(const Peer* peer)
{
    // Matches the record by pointer, not by name or address, so a record from an earlier
    // advertisement finds nothing.
    for (Link& link : m_Links)
    {
        if (link.peer.get() == peer)
            return &link;
    }
    return nullptr;
}

std::vector<PeerRef> Device::connectedPeers() const
{
    std::vector<PeerRef> peers;
    peers.reserve(m_Links.size());
    for (const Link& link : m_Links)
        peers.push_back(link.peer);
    return peers;
}

void Device::Initialise(TextCallback error, TextCallback status, DoneCallback ready)
{
    m_Error = std::move(error);
    m_Status = std::move(status);
    // Read when the call is made, so a later change of the setting does not affect this
    // initialisation.
    const bool peripheralUnsupported = m_Air.PeripheralUnsupported(m_Address);
    m_Air.Post(this, [this, peripheralUnsupported, ready = std::move(ready)] {
        if (peripheralUnsupported)
        {
            ReportError(kPeripheralUnsupportedError);
            if (m_Status)
                m_Status(kCentralOnlyStatus);
            // A central-only device still becomes initialised and still gets its ready callback.
            m_CentralOnly = true;
        }
        m_Initialised = true;
        if (ready)
            ready();
    });
}

void Device::StartCentral(std::string namePrefix, PeerCallback connected, PeerCallback disconnected, DataCallback data)
{
    if (!m_Initialised)
    {
        ReportError(kNotInitialisedError);
        return;
    }
    m_NamePrefix = std::move(namePrefix);
    m_Connected = std::move(connected);
    m_Disconnected = std::move(disconnected);
    m_Data = std::move(data);
    m_Scanning = true;
}

void Device::StopCentral(DoneCallback stopped)
{
    m_Scanning = false;
    // Disconnect removes the link from m_Links, which is what ends this loop. It also posts the
    // disconnected callbacks, so they run before the stopped callback posted below.
    while (!m_Links.empty())
        m_Air.Disconnect(*this, *m_Links.back().peripheral);
    if (stopped)
        m_Air.Post(this, [stopped = std::move(stopped)] { stopped(); });
}

void Device::Write(const PeerRef& peer, Bytes bytes, DoneCallback done)
{
    // Counted at once, even for a peer that is not connected; that case is uncounted one step
    // later, a normal write two steps later.
    ++m_WritesInFlight;
    Link* link = peer ? FindLink(peer.get()) : nullptr;
    if (link == nullptr)
    {
        m_Air.Post(this, [this, done = std::move(done)] {
            --m_WritesInFlight;
            ReportError(kNotConnectedError);
            if (done)
                done();
        });
        return;
    }
    m_Air.Post(this, [this, peer, bytes = std::move(bytes), done = std::move(done)]() mutable {
        // The link goes when the peripheral leaves, so a write in flight then reaches no one.
        Link* current = FindLink(peer.get());
        if (current != nullptr && current->peripheral->m_Written)
            current->peripheral->m_Written(current->peripheral->m_DeviceName, kBattleCharacteristic, bytes);
        if (current != nullptr && m_Air.ResponsesLost(current->peripheral->m_Address))
            return; // stays counted in flight: its done callback never comes
        // The response travels back in the frame after the write arrived.
        m_Air.Post(this, [this, done = std::move(done)] {
            --m_WritesInFlight;
            if (done)
                done();
        });
    });
}

void Device::StartPeripheral(std::string namePrefix, std::string deviceName, DoneCallback advertising, WrittenCallback written)
{
    if (!m_Initialised || m_CentralOnly)
    {
        ReportError(m_Initialised ? kPeripheralUnsupportedError : kNotInitialisedError);
        return;
    }
    // Setting the peripheral up again replaces the service: its subscribers lose it.
    while (!m_Subscribers.empty())
        m_Air.Disconnect(*m_Subscribers.back(), *this);
    m_DeviceName = std::move(deviceName);
    m_AdvertisedName = std::move(namePrefix) + kNameSeparator + m_DeviceName;
    // A fresh record makes centrals see a new peer, and notifications still queued with the old
    // record are dropped because no link matches it.
    m_OwnPeer = std::make_shared<const Peer>(Peer{m_AdvertisedName, m_Address});
    m_Written = std::move(written);
    m_Advertising = true;
    // Restarting takes a new number, which puts this device behind those already advertising.
    m_AdvertisingOrder = m_Air.m_NextAdvertisingOrder++;
    m_Air.Post(this, [advertising = std::move(advertising)] {
        if (advertising)
            advertising();
    });
}

void Device::Notify(Bytes bytes)
{
    for (Device* central : m_Subscribers)
    {
        // The central owns the action, so it is dropped if the central leaves the air. The record
        // is captured now because a restart would replace m_OwnPeer before delivery.
        m_Air.Post(central, [central, peer = m_OwnPeer, bytes] {
            // Delivered only while the connection that carried it still stands.
            if (central->FindLink(peer.get()) == nullptr)
                return;
            if (central->m_Data)
                central->m_Data(peer, kBattleCharacteristic, bytes);
        });
    }
}

void Device::StopPeripheral(DoneCallback stopped)
{
    // This only prevents new connections; present subscribers stay and can still be notified.
    m_Advertising = false;
    if (stopped)
        m_Air.Post(this, [stopped = std::move(stopped)] { stopped(); });
}

void Device::Deinitialise(DoneCallback done)
{
    // Ends the links held as a central; the loop below ends those held as a peripheral. Both post
    // their notices ahead of done.
    StopCentral(nullptr);
    m_Advertising = false;
    while (!m_Subscribers.empty())
        m_Air.Disconnect(*m_Subscribers.back(), *this);
    m_Initialised = false;
    m_CentralOnly = false;
    if (done)
        m_Air.Post(this, [done = std::move(done)] { done(); });
}

Air::~Air()
{
    assert(m_Devices.empty() && "devices must leave the air before it goes");
}

void Air::Step()
{
    // Only what was posted before this step runs now; callbacks post into the next one.
    size_t dueCount = m_Queue.size();
    // With three actions queued and the first posting another, three run now and the fourth waits
    // for the next step.
    while (dueCount-- > 0)
    {
        // Taken out of the queue before it runs, because the action may itself post or remove
        // devices.
        Posted posted = std::move(m_Queue.front());
        m_Queue.pop_front();
        if (posted.owner != nullptr)
            posted.action();
    }
    // Connecting comes last, so a new link is in place at the end of this step and its connected
    // callback runs in the next.
    ConnectNext();
}

void Air::SetPeripheralUnsupported(const std::string& address, bool value)
{
    // Erasing first keeps an address in the list at most once, and it is all that a false value
    // needs.
    std::erase(m_PeripheralUnsupported, address);
    if (value)
        m_PeripheralUnsupported.push_back(address);
}

bool Air::PeripheralUnsupported(const std::string& address) const
{
    return std::find(m_PeripheralUnsupported.begin(), m_PeripheralUnsupported.end(), address) != m_PeripheralUnsupported.end();
}

void Air::SetResponsesLost(const std::string& address, bool value)
{
    std::erase(m_ResponsesLost, address);
    if (value)
        m_ResponsesLost.push_back(address);
}

bool Air::ResponsesLost(const std::string& address) const
{
    return std::find(m_ResponsesLost.begin(), m_ResponsesLost.end(), address) != m_ResponsesLost.end();
}

Device* Air::FindDevice(const std::string& address) const
{
    for (Device* device : m_Devices)
    {
        if (device->m_Address == address)
            return device;
    }
    return nullptr;
}

void Air::Post(Device* owner, std::function<void()> action)
{
    m_Queue.push_back({owner, std::move(action)});
}

void Air::Register(Device* device)
{
    assert(FindDevice(device->m_Address) == nullptr && "addresses are unique on the air");
    m_Devices.push_back(device);
}

void Air::Unregister(Device* device)
{
    // Links go before the device leaves the list, so that neither side keeps a pointer to it.
    // Centrals that were subscribed to it are still told.
    while (!device->m_Links.empty())
        Disconnect(*device, *device->m_Links.back().peripheral);
    while (!device->m_Subscribers.empty())
        Disconnect(*device->m_Subscribers.back(), *device);
    std::erase(m_Devices, device);
    // What was posted for the device can no longer run.
    for (Posted& posted : m_Queue)
    {
        // The entry is blanked, not erased: a device may be destroyed inside a callback, and Step
        // has already counted the entries it will pop. Doing this after the disconnects also
        // catches the notices they posted for this device.
        if (posted.owner == device)
            posted.owner = nullptr;
    }
}

void Air::Disconnect(Device& central, Device& peripheral)
{
    auto link = std::find_if(central.m_Links.begin(), central.m_Links.end(),
                             [&](const Device::Link& each) { return each.peripheral == &peripheral; });
    assert(link != central.m_Links.end());
    // Copied before the erase, which destroys the link that holds it.
    PeerRef peer = link->peer;
    central.m_Links.erase(link);
    std::erase(peripheral.m_Subscribers, &central);
    Device* centralPointer = &central;
    Post(centralPointer, [centralPointer, peer] {
        if (centralPointer->m_Disconnected)
            centralPointer->m_Disconnected(peer);
    });
}

void Air::ConnectNext()
{
    // Each scanning central gains at most one link per step, so several matching peripherals
    // connect over successive steps.
    for (Device* central : m_Devices)
    {
        if (!central->m_Scanning)
            continue;
        Device* next = nullptr;
        for (Device* peripheral : m_Devices)
        {
            if (peripheral == central || !peripheral->m_Advertising)
                continue;
            // An empty prefix matches every name; a name shorter than the prefix does not match.
            if (peripheral->m_AdvertisedName.compare(0, central->m_NamePrefix.size(), central->m_NamePrefix) != 0)
                continue;
            if (central->FindLink(peripheral->m_OwnPeer.get()) != nullptr)
                continue;
            if (std::find(peripheral->m_Subscribers.begin(), peripheral->m_Subscribers.end(), central) != peripheral->m_Subscribers.end())
                continue;
            // The lowest order number wins, which is the peripheral that began advertising first.
            if (next == nullptr || peripheral->m_AdvertisingOrder < next->m_AdvertisingOrder)
                next = peripheral;
        }
        if (next == nullptr)
            continue;
        central->m_Links.push_back({next, next->m_OwnPeer});
        next->m_Subscribers.push_back(central);
        Post(central, [central, peer = next->m_OwnPeer] {
            // The link may have ended between the post and this step, and then no connection is
            // reported.
            if (central->FindLink(peer.get()) != nullptr && central->m_Connected)
                central->m_Connected(peer);
        });
    }
}
} // namespace BluetoothLE
