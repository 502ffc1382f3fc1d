/*
 * Walks a graph of playables depth first and uses that walk to give back what audio playables hold
 * of the kit. The traversal knows nothing about releasing: it calls a hook before and after a
 * playable's inputs, and the release functions supply the two hooks. State travels down in frames
 * copied from parent to child, so what a pre-visit hook writes in its frame reaches the inputs
 * below but not the siblings.
 */
#include "Modules/Audio/AudioPlayableOutput.h"

#include "Modules/Audio/AudioManager.h"

namespace
{
void ReleasePlayableKitResources(AudioPlayable& playable, AudioPlayableTraversalFrame& frame)
{
    playable.ReleaseKitResources(static_cast<FMOD::System*>(frame.userValue));
}

// Runs after the inputs, so groups further down the graph go first. The fields are cleared even
// when nothing is released; a playable reached again through a second consumer then has no group
// left to release twice.
void ReleasePlayableChannelGroup(AudioPlayable& curr, AudioPlayableTraversalFrame&)
{
    if (curr.m_OwnsChannelGroup != 0 && curr.m_ChannelGroup != nullptr && GetAudioManagerPtr() != nullptr)
        FMOD_CHECKED(curr.m_ChannelGroup->release());
    curr.m_ChannelGroup = nullptr;
    curr.m_OwnsChannelGroup = 0;
    curr.m_ChannelGroupFlag2 = 0;
}
} // namespace

void AudioPlayableTraverse(const AudioPlayableTraversalHooks& hooks, AudioPlayableTraversalFrame& frame)
{
    Playable* playable = frame.playable;
    if (playable == nullptr)
        return;
    bool audio = playable->GetDataType() == kPlayableDataAudio;
    if (audio && hooks.preVisit != nullptr)
        hooks.preVisit(static_cast<AudioPlayable&>(*playable), frame);
    int inputs = playable->GetInputCount();
    auto visit = [&](int index) {
        Playable* input = playable->GetInput(index);
        AudioPlayableTraversalFrame child = frame;
        child.playable = input;
        child.portIndex = -1;
        // The port matters only when an input feeds several consumers. If its output 1 is this
        // playable, the child frame gets port 1, and a pass-through input then visits only its own
        // input 1. With a single output the port stays -1.
        if (input != nullptr && input->GetOutputCount() >= 2)
            for (int port = 0; port < input->GetOutputCount(); ++port)
                if (input->GetOutput(port) == playable)
                {
                    child.portIndex = port;
                    break;
                }
        AudioPlayableTraverse(hooks, child);
    };
    if (playable->HasFlag(kPlayablePassthrough))
    {
        if (frame.portIndex >= 0 && frame.portIndex < inputs)
            visit(frame.portIndex);
    }
    else
        for (int i = 0; i < inputs; ++i)
            visit(i);
    if (audio && hooks.postVisit != nullptr)
        hooks.postVisit(static_cast<AudioPlayable&>(*playable), frame);
}

// Asks for a reconnect on every call, even for a null or unchanged target.
void AudioPlayableOutput::SetTarget(AudioSourceEntry* source)
{
    m_Target = source;
    m_NeedsReconnection = 1;
}

void ReleaseAudioPlayableResources(Playable* source)
{
    if (source == nullptr)
        return;
    AudioPlayableTraversalFrame frame;
    // With no manager the hooks get a null system, and owned groups are forgotten without a
    // release call.
    frame.userValue = GetAudioManagerPtr() != nullptr ? GetAudioManager().GetFMODSystem() : nullptr;
    frame.playable = source;
    frame.portIndex = -1;
    AudioPlayableTraversalHooks hooks;
    hooks.preVisit = &ReleasePlayableKitResources;
    hooks.postVisit = &ReleasePlayableChannelGroup;
    AudioPlayableTraverse(hooks, frame);
}

// Without a source playable nothing is walked and the reconnect flag keeps its value.
void AudioPlayableOutput::ReleaseGraphResources()
{
    Playable* source = GetSourcePlayable();
    if (source == nullptr)
        return;
    ReleaseAudioPlayableResources(source);
    m_NeedsReconnection = 1;
}
