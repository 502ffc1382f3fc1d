#pragma once
// The wind zones and force fields gathered for one update of a particle system, each
// with what the update needs of it as it stood when gathered: the world matrix, the wind
// at the gathering time, or a counted reference to the force field's settings.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystemForceFieldParameters;

struct ForceInfluence
{
    static constexpr uint16_t kWindKind = 0xFFFF;

    Matrix4x4f worldMatrix;
    // The wind marker, or the low 16 bits of the force field's shape. A force field is
    // told apart from wind by its parameters, so a shape of 65535 is no wind.
    uint16_t kind;
    uint16_t windMode;
    float windStrength;
    float windRadius;
    ParticleSystemForceFieldParameters* parameters; // null for wind

    bool IsWind() const { return parameters == nullptr; }
};

class ForceInfluenceList
{
public:
    ForceInfluenceList() : records(kMemTempJobAlloc) {}
    ~ForceInfluenceList() { Release(); }
    ForceInfluenceList(const ForceInfluenceList&) = delete;
    ForceInfluenceList& operator=(const ForceInfluenceList&) = delete;

    // Drops the references of the force fields' settings and empties the list.
    void Release();

    dynamic_array<ForceInfluence> records;
    float influenceTime = 0.0f;
};
