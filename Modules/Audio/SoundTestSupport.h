#pragma once
// Test support of the sound manager: a clip with a fixed instance ID that counts the
// manager's calls on it.

#include "Modules/Audio/SampleClip.h"

class TestSampleClip : public SampleClip
{
public:
    TestSampleClip() : SampleClip(kMemAudio, 0)
    {
        SetInstanceID(1234);
        m_Length = 1.0f;
        m_Frequency = 44100;
    }
    void RestorePreloadState() override
    {
        ++m_RestoreCount;
        SampleClip::RestorePreloadState();
    }
    void OnBeforeDomainUnload() override { ++m_DomainUnloadCount; }

    int m_RestoreCount = 0;
    int m_DomainUnloadCount = 0;
};
