#pragma once
// Test support of the audio folder: a fresh object model with the audio manager's class,
// the kit's hooks reset, and a manager in slot 3 (started on the kit or not).

#include <gtest/gtest.h>

#include "Modules/Audio/AudioManager.h"
#include "Platform/SoundKit/SoundKitHooks.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"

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
