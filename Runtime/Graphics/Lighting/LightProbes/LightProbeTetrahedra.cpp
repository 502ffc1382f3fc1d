/*
 * Finds the cell of a light probe tetrahedralization that holds a position, and the weights of
 * that cell's probes. The search walks from a starting cell, computes weights and crosses to the
 * neighbour opposite the smallest one until none is negative. Inner cells take their weights from
 * a stored matrix. Outer cells, marked by a negative fourth index, slide their hull triangle along
 * the probes' rays by a parameter solved from a cubic or quadratic.
 */
#include "Runtime/Graphics/Lighting/LightProbes/LightProbeTetrahedra.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Geometry/TriangleBarycentrics.h"

namespace
{
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kFourPi = 12.566370964050293;

// Works on x^3 + ax^2 + bx + c = 0. Substituting x = y - A leaves y^3 + 3By + 2D = 0, and the
// discriminant's sign picks the closed form.
double SolveCubic(double a, double b, double c)
{
    const double A = a / 3.0;
    const double B = b / 3.0 - A * A;
    const double D = A * A * A - A * b / 2.0 + c / 2.0;
    const double discriminant = B * B * B + D * D;
    if (discriminant > 0.0)
    {
        const double s = std::sqrt(discriminant) - D;
        const double E = s > 0.0 ? std::pow(s, 1.0 / 3.0) : -std::pow(-s, 1.0 / 3.0);
        // E is 0 only for a triple root, which is -A.
        return E != 0.0 ? E - A - B / E : -A;
    }
    const double R = std::sqrt(-B * B * B);
    if (R == 0.0)
        return -A;
    // Rounding can push the ratio just past 1 or -1, where acos would return NaN.
    const double phi = std::acos(std::clamp(-D / R, -1.0, 1.0));
    const double cubeRoot = std::pow(R, 1.0 / 3.0);
    // Equals twice the square root of -B. For a = -6, b = 11, c = -6 the roots come out as about
    // 3, 1 and 2, and 1 is returned.
    const double m = cubeRoot - B / cubeRoot;
    const double roots[3] = {m * std::cos(phi / 3.0) - A, m * std::cos((phi + kTwoPi) / 3.0) - A, m * std::cos((phi + kFourPi) / 3.0) - A};
    double smallestNonNegative = 0.0, largest = roots[0];
    bool found = false;
    for (double root : roots)
    {
        largest = std::max(largest, root);
        if (root >= 0.0 && (!found || root < smallestNonNegative))
        {
            smallestNonNegative = root;
            found = true;
        }
    }
    return found ? smallestNonNegative : largest;
}

float SolveQuadratic(float a, float b, float c)
{
    // With almost no square term the equation is solved as a line; if b is tiny too, the result is
    // 0.
    if (std::fabs(a) < 1e-5f)
        return std::fabs(b) > 1e-5f ? -c / b : 0.0f;
    const float q = b * b - 4.0f * a * c;
    if (q < 0.0f)
        return 0.0f;
    return (std::sqrt(q) - b) * (0.5f / a);
}

bool IsProbe(int32_t index, int32_t count) { return index >= 0 && index < count; }

// False when a corner the cell needs names no probe (or, for an outer cell, no ray).
bool CornersExist(const ProbeSetTetrahedron& cell, int32_t positionCount, int32_t rayCount)
{
    // Rays are indexed by probe, so an outer cell's three corners must be valid in both arrays.
    const bool outer = cell.indices[3] < 0;
    for (int k = 0; k < (outer ? 3 : 4); ++k)
        if (!IsProbe(cell.indices[k], positionCount) || (outer && !IsProbe(cell.indices[k], rayCount)))
            return false;
    return true;
}

void GetInnerWeights(const ProbeSetTetrahedron& cell, const Vector3f* positions, const Vector3f& position, float weights[4])
{
    const Vector3f d = position - positions[cell.indices[3]];
    for (int r = 0; r < 3; ++r)
        weights[r] = cell.Element(r, 0) * d.x + cell.Element(r, 1) * d.y + cell.Element(r, 2) * d.z;
    // The fourth weight takes the remainder, so the sum is 1. At the fourth corner itself d is
    // zero and the weights are 0, 0, 0, 1.
    weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
}

// The corner whose weight is strictly the smallest; a tie goes to the later corner.
int ChooseExitFace(const float w[4])
{
    // Weights -0.2, -0.2, 0.7, 0.7 fail this test, pass the next and give 1.
    if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
        return 0;
    if (w[1] < w[2] && w[1] < w[3])
        return 1;
    if (w[2] < w[3])
        return 2;
    return 3;
}
} // namespace

float SolveOuterCellRayParameter(bool cubic, float a, float b, float c)
{
    return cubic ? float(SolveCubic(a, b, c)) : SolveQuadratic(a, b, c);
}

void GetOuterCellWeights(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& position, const ProbeSetTetrahedron& cell, float weights[4])
{
    // The position is behind the hull triangle. The lone -1 makes ChooseExitFace return 3, so the
    // walk leaves through neighbors[3].
    if (Dot(position - corners[0], Cross(corners[2] - corners[0], corners[1] - corners[0])) < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        weights[3] = -1.0f;
        return;
    }
    float coefficients[3];
    for (int r = 0; r < 3; ++r)
        coefficients[r] = cell.Element(r, 0) * position.x + cell.Element(r, 1) * position.y + cell.Element(r, 2) * position.z + cell.Element(r, 3);
    // A fourth index of -1 selects the cubic; other negative values select the quadratic.
    const float t = SolveOuterCellRayParameter(cell.indices[3] == -1, coefficients[0], coefficients[1], coefficients[2]);
    const Vector3f moved[3] = {corners[0] + rays[0] * t, corners[1] + rays[1] * t, corners[2] + rays[2] * t};
    const Vector3f barycentric = ComputeTriangleBarycentrics(moved[0], moved[1], moved[2], position);
    weights[0] = barycentric.x;
    weights[1] = barycentric.y;
    weights[2] = barycentric.z;
    weights[3] = 0.0f;
}

void FindProbeSetTetrahedron(const ProbeSetTetrahedralization& data, const Vector3f* positions, int32_t positionCount, const Vector3f& position,
                               int32_t& tetrahedron, float weights[4])
{
    std::fill(weights, weights + 4, 0.0f);
    const int32_t count = int32_t(data.tetrahedra.size());
    if (count == 0)
        return;
    // A starting index from elsewhere may not fit this data, so the walk then begins at cell 0.
    if (tetrahedron < 0 || tetrahedron >= count)
        tetrahedron = 0;
    const int32_t rayCount = int32_t(data.hullRays.size());
    int32_t previous = -1, beforePrevious = -1;
    for (int32_t step = 0; step < count; ++step)
    {
        const ProbeSetTetrahedron& cell = data.tetrahedra[size_t(tetrahedron)];
        if (!CornersExist(cell, positionCount, rayCount))
        {
            std::fill(weights, weights + 4, 0.0f);
            return;
        }
        if (cell.indices[3] >= 0)
            GetInnerWeights(cell, positions, position, weights);
        else
        {
            const Vector3f corners[3] = {positions[cell.indices[0]], positions[cell.indices[1]], positions[cell.indices[2]]};
            const Vector3f rays[3] = {data.hullRays[size_t(cell.indices[0])], data.hullRays[size_t(cell.indices[1])], data.hullRays[size_t(cell.indices[2])]};
            GetOuterCellWeights(corners, rays, position, cell, weights);
        }
        // Zero counts as inside, so a position on a shared face stays in the first cell reached.
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // Stops a walk bouncing between two cells: after 5, 8, 5 it ends in 5 with that cell's
        // weights, negative one included.
        if (tetrahedron == beforePrevious)
            return;
        const int32_t next = cell.neighbors[ChooseExitFace(weights)];
        // No cell lies that way, so the current cell and its weights stand.
        if (next < 0 || next >= count)
            return;
        beforePrevious = previous;
        previous = tetrahedron;
        tetrahedron = next;
    }
}
