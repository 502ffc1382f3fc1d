#pragma once
// What the audio manager's registries know of the audio components (sources, listeners,
// reverb zones, mixers, playable outputs): each registers a node and answers the calls
// of the frame update, the fixed step, the pause and the kit's close and reset. The
// components implement these with their own behaviour; the manager only walks them.

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Math/Vector3.h"

namespace FMOD
{
class Channel;
class DSP;
}
template<typename T>
class AnimationCurveTpl;
typedef AnimationCurveTpl<float> AnimationCurve;

class AudioMixerEntry;

class AudioSourceEntry
{
public:
    virtual ~AudioSourceEntry() = default;
    virtual void Update() {}
    virtual void FixedUpdate() {}
    // Pauses or resumes the source's channels for the manager's pause flags.
    virtual void UpdatePauseState() {}
    // The channel a scheduled start delays; null when the source has no live channel.
    virtual FMOD::Channel* GetMainChannel() { return nullptr; }
    virtual void SetStartScheduled() {}
    // Stops the source and its one-shots (a script filter it plays as its sound goes).
    virtual void StopWithOneShots() {}
    // The kit closes: release what was made of it. It runs again: make it anew.
    virtual void ReleaseKitObjects() {}
    virtual void ReloadKitObjects() {}
    // Routes the source again when its output group belongs to the mixer (any mixer for
    // null).
    virtual void RerouteIfOutputTo(const AudioMixerEntry* mixer) { (void)mixer; }

    ListNode<AudioSourceEntry> m_SourceNode{this};
    ListNode<AudioSourceEntry> m_ScheduledNode{this};
    double m_ScheduledTime = 0;
};

class AudioListenerEntry
{
public:
    virtual ~AudioListenerEntry() = default;
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void ApplyFilters() {}
    virtual void ReleaseFilters() {}
    // The listener's world-to-local matrix as of its last update (16 floats, column-major).
    virtual const float* GetWorldToLocalMatrix() const { return nullptr; }
    // Where the listener was and how fast it moved at its last update.
    virtual Vector3f GetListenerPosition() const { return Vector3f(0, 0, 0); }
    virtual Vector3f GetListenerVelocity() const { return Vector3f(0, 0, 0); }

    ListNode<AudioListenerEntry> m_ListenerNode{this};
};

class AudioReverbZoneEntry
{
public:
    virtual ~AudioReverbZoneEntry() = default;
    virtual void Update() {}
    virtual void Init() {}
    virtual void ReleaseReverb() {}

    ListNode<AudioReverbZoneEntry> m_ZoneNode{this};
};

class AudioMixerEntry
{
public:
    virtual ~AudioMixerEntry() = default;
    virtual void Update(float deltaTime) { (void)deltaTime; }
    virtual bool UpdatesInUnscaledTime() const { return false; }
    virtual void ReleaseRuntime() {}
    // Routes the mixer's output again when it goes into the mixer (any mixer for null).
    virtual void RerouteIfOutputTo(const AudioMixerEntry* mixer) { (void)mixer; }

    ListNode<AudioMixerEntry> m_MixerNode{this};
};

// A built-in filter component of a game object (low-pass, high-pass, echo, distortion,
// reverb, chorus): a kit DSP that joins the chain of the source or listener beside it.
class AudioFilterEntry
{
public:
    virtual ~AudioFilterEntry() = default;
    virtual FMOD::DSP* GetOrCreateDSP() = 0;
    virtual FMOD::DSP* GetDSP() const = 0;
    // Releases the DSP and forgets it.
    virtual void ReleaseDSP() = 0;
    // The low-pass level over normalized distance; null for every other filter.
    virtual const AnimationCurve* GetDistanceLevelCurve() const { return nullptr; }
};

class AudioPlayableOutput;
