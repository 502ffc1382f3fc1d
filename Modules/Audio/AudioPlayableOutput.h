#pragma once
// Audio playables and the audio playable output: what the audio system keeps for the
// playable graphs that end in an audio source. An audio playable may own a kit channel
// group; when the kit closes, every output in the manager's list walks its graph and
// releases them, and marks itself to reconnect before it plays again.

#include <cstdint>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"

class AudioSourceEntry;

class AudioPlayable : public Playable
{
public:
    AudioPlayable() : Playable(kPlayableDataAudio) {}
    // What the playable made of the kit (the user value is the kit system or null).
    virtual void ReleaseKitResources(FMOD::System* system) { (void)system; }

    FMOD::ChannelGroup* m_ChannelGroup = nullptr;
    uint8_t m_OwnsChannelGroup = 0;
    uint8_t m_ChannelGroupFlag2 = 0;
};

// One visited playable of the walk, copied from its parent's frame.
struct AudioPlayableTraversalFrame
{
    void* userValue = nullptr;
    Playable* playable = nullptr;
    int portIndex = -1;
    float weight = 1.0f;
    float accumulatedWeight = 1.0f;
    uint32_t flags = 0;
};

struct AudioPlayableTraversalHooks
{
    void (*preVisit)(AudioPlayable& playable, AudioPlayableTraversalFrame& frame) = nullptr;
    void (*postVisit)(AudioPlayable& playable, AudioPlayableTraversalFrame& frame) = nullptr;
};

// Depth first; hooks see audio playables only. A pass-through playable visits only the
// input at the frame's port index.
void AudioPlayableTraverse(const AudioPlayableTraversalHooks& hooks, AudioPlayableTraversalFrame& frame);

// The close-time walk from a source playable: each audio playable's own kit release,
// then its channel group released when it owns one, and its group fields cleared.
void ReleaseAudioPlayableResources(Playable* source);

class AudioPlayableOutput : public PlayableOutput
{
public:
    AudioPlayableOutput(PlayableGraph* graph, const char* name) : PlayableOutput(graph, name) {}
    PlayableDataType GetDataType() const override { return kPlayableDataAudio; }
    void GetProcessors(dynamic_array<OutputProcessor>& processors) override { (void)processors; }
    void Rebind() override {}

    void SetTarget(AudioSourceEntry* source);
    AudioSourceEntry* GetTarget() const { return m_Target; }
    void ReleaseGraphResources();
    bool NeedsReconnection() const { return m_NeedsReconnection != 0; }
    void SetNeedsReconnection(bool value) { m_NeedsReconnection = value ? 1 : 0; }

private:
    AudioSourceEntry* m_Target = nullptr;
    uint8_t m_NeedsReconnection = 0;
};
