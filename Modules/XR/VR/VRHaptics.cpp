/*
 * Keeps a record per device id of its haptic capabilities and one sample buffer per channel, and
 * feeds those buffers to the configured device callbacks. A device must pass a capability query
 * before its channels can be found; until then impulses and buffers for it are refused. Impulses
 * go straight to the device's impulse callback if there is one, and otherwise become constant
 * samples in the channel buffer. Buffered samples wait there until the pending send pass hands
 * them over in pieces, with a read position marking how far each channel has got.
 */
#include "Modules/XR/VR/VRHaptics.h"

#include <algorithm>
#include <cmath>

#include "Modules/XR/VR/VRDeviceRecords.h"

VRHaptics::VRHaptics(const VRDeviceConfiguration& configuration)
    : m_Configuration(configuration)
{
}

// The device entry is created or changed only after the callback succeeds and reports impulse or
// buffer support, so a failed query leaves an earlier record as it was.
bool VRHaptics::QueryHapticCapabilities(int32_t deviceId)
{
    if (m_Configuration.hapticCapabilities == nullptr)
        return false;
    VRHapticCapabilities capabilities{};
    if (!m_Configuration.hapticCapabilities(deviceId, &capabilities))
        return false;
    if (capabilities.supportsImpulse == 0 && capabilities.supportsBuffer == 0)
        return false;
    DeviceHaptics& device = m_Devices[deviceId];
    // A repeated query (every impulse without the plug-in's own impulse function asks
    // again) keeps the buffers it has and adds only missing channels, so they do not pile up.
    while (device.channels.size() < capabilities.channelCount)
    {
        // Channels are only appended, never removed, so the list can be longer than the latest
        // channelCount; FindChannelOwner checks both limits.
        ChannelBuffer& channel = device.channels.emplace_back();
        if (capabilities.supportsBuffer != 0 && capabilities.bufferMaxSize != 0)
            channel.samples.reserve(capabilities.bufferMaxSize);
    }
    device.playing = false;
    device.capabilities = capabilities;
    return true;
}

bool VRHaptics::GetHapticCapabilities(int32_t deviceId, VRHapticCapabilities& capabilities) const
{
    const auto found = m_Devices.find(deviceId);
    if (found == m_Devices.end())
        return false;
    capabilities = found->second.capabilities;
    return true;
}

VRHaptics::DeviceHaptics* VRHaptics::FindChannelOwner(int32_t deviceId, int32_t channel)
{
    const auto found = m_Devices.find(deviceId);
    // Negative channels must be rejected here, because the unsigned casts below would turn them
    // into huge indices.
    if (found == m_Devices.end() || channel < 0)
        return nullptr;
    // The channel count is checked against the buffers really made: a later query with a
    // larger count must not let a channel index past them.
    DeviceHaptics& device = found->second;
    if (uint32_t(channel) >= device.capabilities.channelCount || size_t(channel) >= device.channels.size())
        return nullptr;
    return &device;
}

bool VRHaptics::SendHapticImpulse(int32_t deviceId, int32_t channel, float amplitude, float duration)
{
    if (FindChannelOwner(deviceId, channel) == nullptr)
        return false;
    if (m_Configuration.hapticImpulse != nullptr)
        return m_Configuration.hapticImpulse(deviceId, uint32_t(channel), amplitude, duration);
    if (m_Configuration.hapticSend == nullptr)
        return false;
    if (!QueryHapticCapabilities(deviceId))
        return false;
    // The lookup is repeated because the query has just replaced the capabilities, and a smaller
    // channelCount can make the channel invalid.
    DeviceHaptics* device = FindChannelOwner(deviceId, channel);
    if (device == nullptr)
        return false;
    // Negative, NaN or oversized products give no samples rather than an undefined
    // conversion; the buffer never grows past what the device says it holds.
    const double wanted = double(device->capabilities.bufferFrequencyHz) * double(duration);
    uint32_t count = 0;
    // At 320 Hz, a duration of 0.5 gives 160 samples. The cap comes before the cast because a
    // double beyond the uint32_t range has no defined conversion.
    if (wanted >= 1.0)
        count = wanted >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(wanted);
    if (device->capabilities.bufferMaxSize != 0)
        count = std::min(count, device->capabilities.bufferMaxSize);
    const float scaled = amplitude * 255.0f;
    // Clamps to 0..255 and truncates: amplitude 0.5 gives 127.5 and is stored as 127. A NaN
    // amplitude fails both comparisons and becomes 0.
    const uint8_t value = scaled >= 255.0f ? 255 : scaled > 0.0f ? uint8_t(scaled) : 0;
    ChannelBuffer& buffer = device->channels[size_t(channel)];
    buffer.samples.assign(count, value);
    buffer.writeLength = count;
    buffer.readPosition = 0;
    return true;
}

bool VRHaptics::SendHapticBuffer(int32_t deviceId, int32_t channel, const uint8_t* data, uint32_t length)
{
    if (data == nullptr || length == 0)
        return false;
    DeviceHaptics* device = FindChannelOwner(deviceId, channel);
    if (device == nullptr)
        return false;
    ChannelBuffer& buffer = device->channels[size_t(channel)];
    // Replaces whatever the channel still had waiting rather than appending to it; the read
    // position restarts at 0 to match.
    buffer.samples.assign(data, data + length);
    buffer.writeLength = length;
    buffer.readPosition = 0;
    return true;
}

bool VRHaptics::GetHapticChannelBuffer(int32_t deviceId, int32_t channel, std::vector<uint8_t>& buffer) const
{
    // The cast only lets this const method share the non-const lookup, which changes nothing.
    DeviceHaptics* device = const_cast<VRHaptics*>(this)->FindChannelOwner(deviceId, channel);
    if (device == nullptr)
        return false;
    const ChannelBuffer& source = device->channels[size_t(channel)];
    buffer.assign(source.samples.begin(), source.samples.begin() + source.writeLength);
    return true;
}

bool VRHaptics::GetHapticChannelPosition(int32_t deviceId, int32_t channel, uint32_t& readPosition, uint32_t& length) const
{
    DeviceHaptics* device = const_cast<VRHaptics*>(this)->FindChannelOwner(deviceId, channel);
    if (device == nullptr)
        return false;
    const ChannelBuffer& source = device->channels[size_t(channel)];
    readPosition = source.readPosition;
    length = uint32_t(source.samples.size());
    return true;
}

void VRHaptics::StopHaptics(int32_t deviceId)
{
    const auto found = m_Devices.find(deviceId);
    if (found == m_Devices.end())
        return;
    DeviceHaptics& device = found->second;
    if (device.capabilities.supportsBuffer != 0 && device.playing)
    {
        for (ChannelBuffer& channel : device.channels)
        {
            // With both positions at 0 the send pass finds nothing pending, while the sample
            // storage stays allocated for reuse.
            channel.writeLength = 0;
            channel.readPosition = 0;
        }
    }
    device.playing = false;
    if (m_Configuration.hapticStop != nullptr)
        m_Configuration.hapticStop(deviceId);
}

void VRHaptics::SendPendingHaptics()
{
    for (auto& [deviceId, device] : m_Devices)
    {
        if (device.capabilities.supportsBuffer == 0)
            continue;
        bool sent = false;
        for (size_t index = 0; index < device.channels.size(); ++index)
        {
            ChannelBuffer& channel = device.channels[index];
            if (channel.readPosition >= channel.writeLength)
                continue;
            // Starts zeroed, so with no state callback there is no free room and the channel sends
            // nothing in this pass.
            VRHapticBufferState state{0, 0};
            if (m_Configuration.hapticBufferState != nullptr)
                m_Configuration.hapticBufferState(deviceId, uint32_t(index), &state);
            const uint32_t optimal = device.capabilities.bufferOptimalSize;
            // Tops the device queue up to its optimal size, limited by free space and by what is
            // left to send. With optimal 64, 40 queued, 100 free and 10 left, room is 24 and count
            // is 10. The comparison keeps the unsigned subtraction from wrapping when the queue is
            // already fuller than optimal.
            const uint32_t belowOptimal = optimal > state.queuedSamples ? optimal - state.queuedSamples : 0;
            const uint32_t room = std::min(belowOptimal, state.freeSamples);
            const uint32_t count = std::min(channel.writeLength - channel.readPosition, room);
            if (count == 0)
                continue;
            if (m_Configuration.hapticSend != nullptr)
                m_Configuration.hapticSend(deviceId, uint32_t(index), channel.samples.data() + channel.readPosition, count);
            channel.readPosition += count;
            sent = true;
        }
        // True only if some channel advanced in this pass, so it is recomputed on each call.
        device.playing = sent;
    }
}

bool VRHaptics::IsPlaying(int32_t deviceId) const
{
    const auto found = m_Devices.find(deviceId);
    return found != m_Devices.end() && found->second.playing;
}
