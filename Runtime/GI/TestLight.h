#pragma once
// Test double of a light component: a behaviour with the light's settings behind the
// light access, sharing its record with the lights copied from it until written, and
// counting its change reports. Tests register it with RegisterTestLightClass.

#include <memory>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GI/LightAccess.h"

class TestLight : public Behaviour, public LightAccess
{
public:
    TestLight(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_Settings(std::make_shared<LightSettings>()) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    const LightSettings& GetSettings() const override { return *m_Settings; }
    LightSettings& EditSettings() override
    {
        if (m_Settings.use_count() > 1)
            m_Settings = std::make_shared<LightSettings>(*m_Settings);
        return *m_Settings;
    }
    void SettingsChanged() override { ++m_ChangeReports; }
    void SetColor(const ColorRGBAf& color) override
    {
        EditSettings().color = color;
        SettingsChanged();
    }
    void SetIntensity(float intensity) override
    {
        EditSettings().intensity = intensity;
        SettingsChanged();
    }
    int32_t GetLightInstanceID() const override { return GetInstanceID(); }

    // Shares the other light's record, as an instantiated copy does.
    void ShareSettingsOf(const TestLight& other) { m_Settings = other.m_Settings; }

    std::shared_ptr<LightSettings> m_Settings;
    int m_ChangeReports = 0;
};

inline void RegisterTestLightClass()
{
    RegisterObjectClass({&TestLight::s_Type, Behaviour::GetTypeStatic(), "Light", "", "Core", 108, sizeof(TestLight), &ProduceObjectOfType<TestLight>});
}
