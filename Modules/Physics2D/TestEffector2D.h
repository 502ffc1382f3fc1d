#pragma once
// Test support: a concrete effector that records what its scene and the contact listener
// call, and a subclass of it, for the tests of the effector base and of the colliders'
// attached effector.

#include <vector>

#include "Modules/Physics2D/Public/Effector2D.h"

class TestEffector2D : public Effector2D
{
public:
    TestEffector2D(MemLabelId label, int creationMode) : Effector2D(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void OnContactBegin(EffectorContact2D& contact) override { begun.push_back(contact); }
    void ApplyEffect(float stepTime) override { appliedSteps.push_back(stepTime); }
    bool TracksContacts() const override { return true; }
    bool IsDesignedForTrigger() const override { return true; }
    bool IsDesignedForCollision() const override { return true; }

    std::vector<EffectorContact2D> begun;
    std::vector<float> appliedSteps;
};

class TestAreaEffector2D : public TestEffector2D
{
public:
    TestAreaEffector2D(MemLabelId label, int creationMode) : TestEffector2D(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

// Registers both classes (once the module's classes are registered).
void RegisterTestEffector2DClasses();
