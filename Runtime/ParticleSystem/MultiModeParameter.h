#pragma once
// A shape-module setting chosen along a range ("radius", "arc", "m_MeshSpawn"): a value, a
// mode saying how places along it are picked (0 at random, the shape module gives 1 to 3
// their meaning), a spread that quantises the picks and a speed for the moving modes.
// Stored as a "MultiModeParameter" record: "value" (only for settings that have one),
// "mode", "spread", "speed". Every pass leaves the record in range: the value by its
// variant's rule, mode in 0..3, spread in [0, 1]; a write stores the values as they were
// and clamps them after.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"

class MultiModeParameter
{
public:
    enum Variant : int32_t
    {
        kPlain = 0,   // no value of its own
        kMinimum = 1, // a value of at least 0.0001
        kAngle = 2,   // degrees in [0, 360]
    };
    static constexpr float kMinimumValue = 0.0001f;

    explicit MultiModeParameter(Variant variant, MemLabelId label = kMemParticles);

    template<typename Fields>
    void TransferFields(Fields& fields);
    // The value rule, mode and spread clamped, the speed's optimized form rebuilt.
    void Validate();

    Variant GetVariant() const { return m_Variant; }
    bool HasValue() const { return m_Variant != kPlain; }

    float value = 0.0f;
    int32_t mode = 0;
    float spread = 0.0f;
    MinMaxCurve speed;

private:
    void ApplyValueRule();
    Variant m_Variant;
};
