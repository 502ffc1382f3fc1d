#pragma once
// How densely local avoidance samples candidate velocities, and how it weighs them. The
// crowd keeps five presets, indexed by an agent's avoidance quality; quality 0 has
// avoidance off, so its preset only serves as the template of the others.

#include <cstdint>

struct ObstacleAvoidanceParams
{
    float velocityBias;           // the sampling pattern is centred on the desired velocity times this
    float desiredVelocityWeight;  // penalty per unit of deviation from the desired velocity
    float currentVelocityWeight;  // penalty per unit of deviation from the current velocity
    float impactTimeWeight;       // penalty for an early impact
    uint8_t sampleDivisions;      // candidates per ring
    uint8_t sampleRings;
    uint8_t refineDepth;          // sampling levels, each around the best of the last at half the radius
};

constexpr int kAvoidancePresetCount = 5;

constexpr ObstacleAvoidanceParams kDefaultAvoidanceParams{0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3};

// Presets 1 to 4 keep the weights of preset 0 and sample more densely with each step.
inline void SetAvoidanceQualityPresets(ObstacleAvoidanceParams presets[kAvoidancePresetCount])
{
    static constexpr uint8_t kSampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i)
    {
        presets[i + 1] = presets[0];
        presets[i + 1].sampleDivisions = kSampling[i][0];
        presets[i + 1].sampleRings = kSampling[i][1];
        presets[i + 1].refineDepth = kSampling[i][2];
    }
}
