#pragma once
// Test double of the line and trail renderers: a component holding a shared line record
// (one key of width 1 and one white colour key to start with) behind the renderer
// access. Tests register it with RegisterTestLineRendererClass.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/LineRendererAccess.h"

class TestLineRenderer : public Nuvro::Component, public TrailRendererAccess
{
public:
    TestLineRenderer(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode), m_Line(SharedLineParameters::Create(kMemDefault))
    {
        m_Line->parameters.widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    }
    ~TestLineRenderer() override { SharedLineParameters::Release(m_Line); }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    SharedLineParameters*& LineParametersSlot() override { return m_Line; }
    float GetTrailTime() const override { return m_Time; }
    void SetTrailTime(float seconds) override { m_Time = seconds; }

    // Shares the other renderer's record, as a copied renderer does.
    void ShareLineOf(TestLineRenderer& other)
    {
        other.m_Line->Retain();
        SharedLineParameters::Release(m_Line);
        m_Line = other.m_Line;
    }

    SharedLineParameters* m_Line;
    float m_Time = 5.0f;
};

inline void RegisterTestLineRendererClass()
{
    RegisterObjectClass({&TestLineRenderer::s_Type, Nuvro::Component::GetTypeStatic(), "TestLineRenderer", "", "Core", 93001, sizeof(TestLineRenderer),
                         &ProduceObjectOfType<TestLineRenderer>});
}
