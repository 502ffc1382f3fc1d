#pragma once
// Test support: a built-in filter component as the audio source and listener see one,
// with a kit DSP of one parameter (the cutoff, for the low-pass stand-in) that passes
// its input on; a low-pass one has a level curve over distance.

#include <cstring>

#include "Modules/Audio/AudioManagedObjects.h"
#include "Modules/Audio/AudioManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Math/AnimationCurve.h"

class TestAudioFilter : public Behaviour, public AudioFilterEntry
{
public:
    TestAudioFilter(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    ~TestAudioFilter() override { ReleaseDSP(); }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    FMOD::DSP* GetOrCreateDSP() override
    {
        FMOD::System* system = GetFMODSystem();
        if (m_DSP == nullptr && system != nullptr)
        {
            static FMOD::DSP_PARAMETERDESC parameter{10.0f, 22000.0f, 5000.0f, "Cutoff", "Hz", ""};
            FMOD::DSP_DESCRIPTION description{};
            std::strncpy(description.name, "TestFilter", sizeof(description.name) - 1);
            description.numparameters = 1;
            description.paramdesc = &parameter;
            if (system->createDSP(&description, &m_DSP) != FMOD::OK)
                m_DSP = nullptr;
        }
        return m_DSP;
    }
    FMOD::DSP* GetDSP() const override { return m_DSP; }
    void ReleaseDSP() override
    {
        if (m_DSP != nullptr)
            m_DSP->release();
        m_DSP = nullptr;
        ++m_ReleaseCount;
    }
    const AnimationCurve* GetDistanceLevelCurve() const override { return m_LowPass ? &m_LevelCurve : nullptr; }

    static void Register()
    {
        RegisterObjectClass({&s_Type, Behaviour::GetTypeStatic(), "TestAudioFilter", "", "Audio", 100180, sizeof(TestAudioFilter),
                             &ProduceObjectOfType<TestAudioFilter>});
    }

    FMOD::DSP* m_DSP = nullptr;
    bool m_LowPass = false;
    AnimationCurve m_LevelCurve;
    int m_ReleaseCount = 0;
};
