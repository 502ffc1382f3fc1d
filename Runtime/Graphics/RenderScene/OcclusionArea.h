#pragma once
// OcclusionArea: a box in the local space of its game object that the baked occlusion
// data of a scene was built with: a centre, a size and whether it is a view volume. At
// run time it is pure data.
//
// Stored form (version 2) after the component: m_Size (3 floats), m_Center (3 floats),
// m_IsViewVolume (1 byte), then aligned to 4.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"

class OcclusionArea : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;

    OcclusionArea(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // Size (1, 1, 1), centre (0, 0, 0), a view volume. No value is clamped.
    void ResetToDefaults() override;

    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    bool IsViewVolume() const { return m_IsViewVolume; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetViewVolume(bool viewVolume) { m_IsViewVolume = viewVolume; }

private:
    Vector3f m_Size = Vector3f(1, 1, 1);
    Vector3f m_Center = Vector3f(0, 0, 0);
    bool m_IsViewVolume = true;
};

void RegisterOcclusionAreaClass();
