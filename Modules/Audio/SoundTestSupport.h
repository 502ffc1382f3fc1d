#pragma once
// Test support of the sound manager: a clip with settable figures, and a kit sound bank
// of two sub-sounds written by the kit's own bank writer.

#include <string>
#include <vector>

#include "Modules/Audio/SampleClip.h"
#include "Platform/SoundKit/SoundKitFormats.h"

class TestSampleClip : public SampleClip
{
public:
    int32_t GetInstanceID() const override { return m_InstanceID; }
    int GetCompressionFormat() const override { return m_CompressionFormat; }
    float GetLengthInSeconds() const override { return m_Length; }
    float GetFrequency() const override { return m_Frequency; }
    const StreamedResource& GetResource() const override { return m_Resource; }
    void RestorePreloadState() override { ++m_RestoreCount; }
    void OnBeforeDomainUnload() override { ++m_DomainUnloadCount; }

    int32_t m_InstanceID = 1234;
    int m_CompressionFormat = 0;
    float m_Length = 1.0f;
    float m_Frequency = 44100.0f;
    StreamedResource m_Resource;
    int m_RestoreCount = 0;
    int m_DomainUnloadCount = 0;
};
