/*
 * Walks the texels of one face, weights each by the share of the sphere it covers, and sums its
 * colour times nine basis values per channel. The sums are then normalised and added to the
 * caller's coefficients. The caller therefore zeroes the array once and calls this for each of the
 * six faces.
 */
#include "Runtime/Graphics/CubemapSHProjection.h"

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"

namespace
{
// Entry m scales the sum for basis function m, so the order must match EvaluateBasis.
constexpr float kConvolution[9] = {0.2820948f, -0.325735f, 0.325735f, -0.325735f, 0.2731371f, -0.2731371f, 0.0788479f, -0.2731371f, 0.1365685f};

// Expects a unit vector. For (0, 0, 1), entry 0 is 0.282, entry 2 is 0.489, entry 6 is 0.631 and
// the rest are 0.
void EvaluateBasis(const Vector3f& d, float (&basis)[9])
{
    basis[0] = 0.2820948f;
    basis[1] = -0.48860251f * d.y;
    basis[2] = 0.48860251f * d.z;
    basis[3] = -0.48860251f * d.x;
    basis[4] = 1.0925485f * d.x * d.y;
    basis[5] = -1.0925485f * d.y * d.z;
    basis[6] = 0.9461747f * (d.z * d.z - 1.0f / 3.0f);
    basis[7] = -1.0925485f * d.x * d.z;
    basis[8] = 0.54627424f * (d.x * d.x - d.y * d.y);
}
}

void ProjectCubeFaceToSH(float (&coefficients)[27], const ImageReference& face, const Vector3f& uAxis, const Vector3f& vAxis, const Vector3f& center,
                         bool linearize)
{
    const TextureFormat format = face.GetFormat();
    if ((format != kTexFormatARGB32 && format != kTexFormatARGBFloat) || face.GetImageData() == nullptr)
        return;
    // The width also serves as the row count, so the face must be square.
    const int n = face.GetWidth();
    float accumulator[3][9] = {};
    float weightSum = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const uint8_t* row = face.GetRowPtr(i);
        // Samples at texel centres: with 4 texels the positions are -0.75, -0.25, 0.25 and 0.75.
        const float v = float(2 * i + 1) / float(n) - 1.0f;
        for (int j = 0; j < n; ++j)
        {
            const float u = float(2 * j + 1) / float(n) - 1.0f;
            const Vector3f direction = Normalize(center + uAxis * u + vAxis * v);
            const float r2 = 1.0f + u * u + v * v;
            // Falls with the cube of the distance to the texel, from 4 at the face centre towards
            // 0.77 at a corner. Constant factors cancel when dividing by weightSum.
            const float weight = 4.0f / (r2 * std::sqrt(r2));
            float color[3];
            for (int k = 0; k < 3; ++k)
            {
                // Both layouts start with alpha, hence the 1 + k. memcpy reads the float without
                // needing an aligned row.
                if (format == kTexFormatARGB32)
                    color[k] = float(row[j * 4 + 1 + k]) / 255.0f;
                else
                    std::memcpy(&color[k], row + j * 16 + 4 * (1 + k), 4);
                if (linearize)
                    color[k] = GammaToLinearSpace(color[k]);
            }
            float basis[9];
            EvaluateBasis(direction, basis);
            for (int k = 0; k < 3; ++k)
                for (int m = 0; m < 9; ++m)
                    accumulator[k][m] += basis[m] * weight * color[k];
            weightSum += weight;
        }
    }
    // A face of width 0 adds no weight, and this avoids dividing by it.
    if (weightSum <= 0.0f)
        return;
    // Gives each face a sixth of the sphere's 4 pi whatever its resolution. Six faces of constant
    // 1 make coefficient 0 equal 0.2821 * 0.2821 * 12.566, which is 1.
    const float norm = 4.0f * 3.14159265358979f / weightSum / 6.0f;
    for (int k = 0; k < 3; ++k)
        for (int m = 0; m < 9; ++m)
            coefficients[k * 9 + m] += accumulator[k][m] * kConvolution[m] * norm;
}
