#pragma once
// Haptics of a VR device's input devices: per device its capabilities and one sample
// buffer per channel. Impulses become sample buffers when the plug-in cannot play them
// itself; every frame the buffers are streamed to the plug-in as far as its own queue has
// room. The callbacks come from the device configuration the plug-in filled.

#include <cstdint>
#include <map>
#include <vector>

struct VRDeviceConfiguration;

struct VRHapticCapabilities
{
    uint32_t channelCount;
    uint8_t supportsImpulse;
    uint8_t supportsBuffer;
    uint8_t padding[2];
    uint32_t bufferFrequencyHz;
    uint32_t bufferMaxSize;
    uint32_t bufferOptimalSize;
};
static_assert(sizeof(VRHapticCapabilities) == 20, "the plug-in's haptic capabilities");

// What the plug-in's queue of one channel holds: room left, samples not yet played.
struct VRHapticBufferState
{
    uint32_t freeSamples;
    uint32_t queuedSamples;
};

class VRHaptics
{
public:
    // The configuration must outlive the table (the device owns both).
    explicit VRHaptics(const VRDeviceConfiguration& configuration);

    bool QueryHapticCapabilities(int32_t deviceId);
    bool GetHapticCapabilities(int32_t deviceId, VRHapticCapabilities& capabilities) const;
    bool SendHapticImpulse(int32_t deviceId, int32_t channel, float amplitude, float duration);
    bool SendHapticBuffer(int32_t deviceId, int32_t channel, const uint8_t* data, uint32_t length);
    bool GetHapticChannelBuffer(int32_t deviceId, int32_t channel, std::vector<uint8_t>& buffer) const;
    // Where streaming of a channel has got to and how many sample bytes its buffer holds.
    bool GetHapticChannelPosition(int32_t deviceId, int32_t channel, uint32_t& readPosition, uint32_t& length) const;
    void StopHaptics(int32_t deviceId);
    // Once per frame: streams the unsent samples of every channel.
    void SendPendingHaptics();

    bool IsPlaying(int32_t deviceId) const;

private:
    struct ChannelBuffer
    {
        std::vector<uint8_t> samples;
        uint32_t writeLength = 0;
        uint32_t readPosition = 0;
    };
    struct DeviceHaptics
    {
        VRHapticCapabilities capabilities{};
        std::vector<ChannelBuffer> channels;
        bool playing = false;
    };

    DeviceHaptics* FindChannelOwner(int32_t deviceId, int32_t channel);

    const VRDeviceConfiguration& m_Configuration;
    std::map<int32_t, DeviceHaptics> m_Devices;
};
