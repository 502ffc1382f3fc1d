/*
 * Turns a speed range into a linear map; 2 to 6 gives scale 0.25, offset -0.5.
 */
#include "Runtime/ParticleSystem/ParticleSpeed.h"

#include <cmath>

void GetSpeedScaleOffset(float lo, float hi, float& scale, float& offset)
{
    // The absolute difference also admits a reversed range, which then maps with a negative scale.
    if (std::fabs(hi - lo) > 1e-9f)
    {
        scale = 1.0f / (hi - lo);
        offset = -lo * scale;
    }
    else
    {
        scale = 0.0f;
        offset = 0.0f;
    }
}
