#pragma once
// WindZone: a behaviour that blows wind over the scene, along its forward axis everywhere
// (directional) or outwards from its position within a radius (spherical). While it is
// enabled on an active game object it is listed by the wind manager.
//
// Serialized form (version 1), after the Behaviour part: m_Mode ("int"), m_Radius,
// m_WindMain, m_WindTurbulence, m_WindPulseMagnitude, m_WindPulseFrequency ("float").

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

class WindZone : public Behaviour, public IWindZone
{
public:
    WindZone(MemLabelId label, int creationMode);
    ~WindZone() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    bool IsActive() const override;
    uint32_t GetLayerMask() const override;
    Matrix4x4f GetLocalToWorldMatrix() const override;
    void SetMode(int32_t mode) override { m_Mode = mode; }
    void SetRadius(float radius) override { m_Radius = radius; }
    void SetWindMain(float value) override { m_WindMain = value; }
    void SetWindTurbulence(float value) override { m_WindTurbulence = value; }
    void SetWindPulseMagnitude(float value) override { m_WindPulseMagnitude = value; }
    void SetWindPulseFrequency(float value) override { m_WindPulseFrequency = value; }
    int32_t GetMode() const override { return m_Mode; }
    float GetRadius() const override { return m_Radius; }
    float GetWindMain() const override { return m_WindMain; }
    float GetWindTurbulence() const override { return m_WindTurbulence; }
    float GetWindPulseMagnitude() const override { return m_WindPulseMagnitude; }
    float GetWindPulseFrequency() const override { return m_WindPulseFrequency; }

    bool IsListed() const { return m_ZoneNode.IsInList(); }

    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    int32_t m_Mode = kWindZoneDirectional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;
    ListNode<IWindZone> m_ZoneNode;
};

void RegisterWindZoneClass();
