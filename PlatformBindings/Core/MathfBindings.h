#pragma once
// The internal calls of the script math classes, pure computations on the engine's
// math routines (any thread):
//
//   "NuvroEngine.Mathf::NextPowerOfTwo" (int) -> int: the smallest power of two not
//       below the value on the 32-bit pattern (0 and negatives give 0; above 2^30 the
//       most negative int)
//   "NuvroEngine.Mathf::GammaToLinearSpace", "...::LinearToGammaSpace" (float) -> float:
//       sRGB decoding and encoding
//   "NuvroEngine.Mathf::PerlinNoise" (x, y) -> float: the engine's gradient noise, scaled
//   "NuvroEngine.Vector3::Slerp_Injected" (in a, in b, t, out result): t clamped to
//       0..1 (NaN passes), then the engine's vector slerp
//   "NuvroEngine.Vector3::OrthoNormalize2" (in-out normal, in-out tangent)
//   "NuvroEngine.Vector3::RotateTowards_Injected" (in current, in target, max radians,
//       max magnitude, out result)

#include <cstdint>

void RegisterMathfInternalCalls();

namespace MathfBindings
{
int32_t NextPowerOfTwo(int32_t value);
}
