#pragma once
// The collision effectors, meant for solid colliders, working on real contacts.
// PlatformEffector2D decides when a contact begins whether it is solid (one-way platforms
// that bodies pass from below or the side) and whether the sides have friction and bounce
// (version 1): m_RotationalOffset (float), m_UseOneWay, m_UseOneWayGrouping (bools),
// align, m_SurfaceArc (float), m_UseSideFriction, m_UseSideBounce (bools), align,
// m_SideArc (float).
// SurfaceEffector2D moves touching bodies along its surface by a tangential impulse after
// every step (version 1): m_Speed, m_SpeedVariation, m_ForceScale (floats),
// m_UseContactForce, m_UseFriction, m_UseBounce (bools), align.

#include "Modules/Physics2D/Public/Effector2D.h"

class PlatformEffector2D : public Effector2D
{
public:
    typedef Effector2D Super;
    static constexpr int kVersion = 1;

    PlatformEffector2D(MemLabelId label, int creationMode) : Effector2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnContactBegin(EffectorContact2D& contact) override;
    void ApplyEffect(float) override {}
    bool TracksContacts() const override { return true; }
    bool IsDesignedForTrigger() const override { return false; }
    bool IsDesignedForCollision() const override { return true; }
    // The contacts of its colliders are destroyed and made anew next step, so that
    // changed values decide them again.
    void RefreshContacts() override;

    float m_RotationalOffset = 0;
    bool m_UseOneWay = true;
    bool m_UseOneWayGrouping = false;
    float m_SurfaceArc = 180.0f;
    bool m_UseSideFriction = false;
    bool m_UseSideBounce = false;
    float m_SideArc = 1.0f;

private:
    void DisableContact(b2Contact& contact);
};

class SurfaceEffector2D : public Effector2D
{
public:
    typedef Effector2D Super;
    static constexpr int kVersion = 1;

    SurfaceEffector2D(MemLabelId label, int creationMode) : Effector2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnContactBegin(EffectorContact2D& contact) override;
    void ApplyEffect(float stepTime) override;
    bool TracksContacts() const override { return true; }
    bool IsDesignedForTrigger() const override { return false; }
    bool IsDesignedForCollision() const override { return true; }

    float m_Speed = 1.0f;
    float m_SpeedVariation = 0;
    float m_ForceScale = 0.1f;
    bool m_UseContactForce = false;
    bool m_UseFriction = true;
    bool m_UseBounce = true;

private:
    EffectorRandom m_Random;
};
