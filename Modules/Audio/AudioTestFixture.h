#pragma once
// Test support of the audio folder: a fresh object model with the audio manager's class,
// the kit's hooks reset, and a manager in slot 3 (started on the kit or not).

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Audio/AudioManager.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Platform/SoundKit/SoundKitHooks.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"

// A mono 48 kHz sound of constant value on the kit, and a channel playing it in the group
// (the master group when null); null when the kit refuses.
inline FMOD::Channel* PlayConstantSound(FMOD::System* system, float value, size_t frames, FMOD::ChannelGroup* group, bool paused = false)
{
    std::vector<float> samples(frames, value);
    std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), frames, 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(wav.size());
    FMOD::Sound* sound = nullptr;
    FMOD::Channel* channel = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD::MODE_OPENMEMORY, &info, &sound) != FMOD::OK ||
        system->playSound(-1, sound, paused, &channel) != FMOD::OK)
        return nullptr;
    if (group != nullptr)
        channel->setChannelGroup(group);
    return channel;
}

class AudioTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterAudioManagerClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SoundKit::ResetHooks();
    }
    void TearDown() override
    {
        DestroyManager();
        SoundKit::ResetHooks();
        ObjectModelTest::TearDown();
    }
    AudioManager& CreateManager(bool start)
    {
        DestroyManager();
        m_Manager = NewObject<AudioManager>();
        SetManagerInContext(kAudioManager, m_Manager);
        if (start)
            m_Manager->OnLoaded(0);
        return *m_Manager;
    }
    void DestroyManager()
    {
        if (m_Manager == nullptr)
            return;
        Object::DestroyPersistentAware(m_Manager);
        m_Manager = nullptr;
    }
    // Mixes frames on the manager's kit and answers the new DSP clock.
    uint64_t Pump(unsigned frames)
    {
        m_Manager->GetFMODSystem()->Pump(frames);
        return m_Manager->GetDSPClock();
    }

    AudioManager* m_Manager = nullptr;
};

// Game objects over a started audio manager: the tests of audio components, which
// register their own classes in RegisterAudioComponentClasses.
class AudioComponentTest : public GameObjectTest
{
protected:
    virtual void RegisterAudioComponentClasses() = 0;
    void RegisterMoreTestClasses() override
    {
        RegisterAudioManagerClass();
        RegisterAudioComponentClasses();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SoundKit::ResetHooks();
        m_Manager = NewObject<AudioManager>();
        SetManagerInContext(kAudioManager, m_Manager);
        m_Manager->OnLoaded(0);
        ASSERT_NE(nullptr, m_Manager->GetFMODSystem());
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        Object::DestroyPersistentAware(m_Manager);
        SoundKit::ResetHooks();
        GameObjectTest::TearDown();
    }

    AudioManager* m_Manager = nullptr;
};
