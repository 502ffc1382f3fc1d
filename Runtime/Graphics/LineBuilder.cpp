#include "Runtime/Graphics/LineBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Math/FourLanes.h"
#include "Runtime/Graphics/LineBuilderLanes.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Math/FloatMinMax.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SerializedValues/ContiguousArraysAllocator.h"

namespace
{
using FourLanes::LaneBits4;
using FourLanes::Lanes4;
using FourLanes::Load4;

constexpr float kPi = 3.14159265358979f;

// The 2D vector scaled to unit length; a zero vector is left as it is.
void Normalize2D(float v[2])
{
    const float lengthSquared = v[0] * v[0] + v[1] * v[1];
    if (lengthSquared > 0.0f)
    {
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        v[0] *= inverse;
        v[1] *= inverse;
    }
}

void Rotate(const float n[2], float angle, float out[2])
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    out[0] = n[0] * c - n[1] * s;
    out[1] = n[0] * s + n[1] * c;
}

// The signed value pushed at least 0.01 away from zero; zero counts as positive.
float AwayFromZero(float value)
{
    return std::copysign(MaxFloat(std::fabs(value), 0.01f), value);
}

bool HasNoSegment(const LinePoints& line, int32_t i)
{
    return line.loop ? (i < 2 || i == line.count - 1) : i == 0;
}

// Point i's segment length, width ratio and unit normal before any bend; `remembered` is
// the last usable direction.
void PreparePoint(LinePoints& line, int32_t i, float widthMultiplier, float remembered[3])
{
    const int32_t e = line.count;
    const int32_t j = std::max(i, 1);
    float d[4];
    for (int c = 0; c < 4; ++c)
        d[c] = line.points[j - 1][c] - line.points[j][c];
    const float lengthSquared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
    const float length = std::sqrt(lengthSquared);
    const float segmentLength = HasNoSegment(line, i) ? 0.0f : length;
    line.segmentLengths[i] = segmentLength;
    line.widthRatios[i] = std::sqrt(d[0] * d[0] + d[1] * d[1]) / (2.0f * widthMultiplier);

    // Coincident points borrow the next segment's direction, then the last usable one.
    if (lengthSquared >= 1e-6f)
        std::memcpy(remembered, d, 3 * sizeof(float));
    else if (j < e - 1)
    {
        float next[3];
        for (int c = 0; c < 3; ++c)
            next[c] = line.points[j][c] - line.points[j + 1][c];
        const float nextSquared = next[0] * next[0] + next[1] * next[1] + next[2] * next[2] +
                                  (line.points[j][3] - line.points[j + 1][3]) * (line.points[j][3] - line.points[j + 1][3]);
        if (nextSquared >= 1e-6f)
            std::memcpy(remembered, next, 3 * sizeof(float));
    }
    const float* a = remembered;

    float* normal = line.normals[i];
    if (line.alignment == kLineAlignView)
    {
        const float qx = AwayFromZero(line.points[i][0]);
        const float qy = AwayFromZero(line.points[i][1]);
        const float qz = AwayFromZero(line.points[i][2]);
        normal[0] = a[2] * qy - a[1] * qz;
        normal[1] = a[0] * qz - a[2] * qx;
    }
    else
    {
        normal[0] = a[1];
        normal[1] = -a[0];
    }
    Normalize2D(normal);
}

// The length of a loop's segment before point 1, which has no stored length.
float LoopFirstLength(const LinePoints& line)
{
    float d[4];
    for (int c = 0; c < 4; ++c)
        d[c] = line.points[0][c] - line.points[1][c];
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
}

// Whether point i's segment is short enough for the bend of its normals.
bool Bends(const LinePoints& line, int32_t i, float widthMultiplier)
{
    const float length = line.loop && i == 1 ? LoopFirstLength(line) : line.segmentLengths[i];
    return length < 2.0f * widthMultiplier;
}

// The most sections the bends are cut into: one for each lane of the widest form.
constexpr int kMostBendSections = 16;

// The first point from `start` on, below `end`, that comes after a point whose segment does
// not bend, or `end`: where a section may start (point 1 always may). Sixteen segment
// lengths are compared at a time into one mask, so that the search takes one branch for
// every sixteen points instead of one at every point, whose exits the processor cannot foresee.
int32_t NextSectionStart(const LinePoints& line, int32_t start, int32_t end, float widthMultiplier)
{
    if (start <= 1 || start >= end)
        return start;
    // A loop's point 1 has no stored length.
    if (line.loop && start == 2)
    {
        if (!Bends(line, 1, widthMultiplier))
            return start;
        ++start;
    }
    const float limit = 2.0f * widthMultiplier;
    for (; start < end; start += 16)
    {
        const int32_t before = start - 1;
        if (before + 16 > line.count)
        {
            while (start < end && Bends(line, start - 1, widthMultiplier))
                ++start;
            return start;
        }
        uint32_t bending = 0;
        for (int quarter = 0; quarter < 4; ++quarter)
            bending |= LaneBits4(Load4(line.segmentLengths + before + 4 * quarter) < limit) << (4 * quarter);
        if (bending != 0xFFFFu)
            return std::min(end, start + int32_t(std::countr_one(bending)));
    }
    return end;
}

// ClampFloat of a normal's slope, the mitre's measure of its direction.
float Slope(const float n[2])
{
    return ClampFloat(-n[0] / n[1], -100000.0f, 100000.0f);
}

// Whether every place on the gradient packs to one colour: the keys it reads are finite
// and bit for bit equal in colour and in alpha. A blend between two equal finite keys
// gives the key back up to the sign of a zero, which packs the same.
bool PacksToOneColour(const Gradient& gradient)
{
    const ColorRGBAf* keys = gradient.m_Keys;
    const int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    for (int k = 0; k < colorCount; ++k)
    {
        if (!std::isfinite(keys[k].r) || !std::isfinite(keys[k].g) || !std::isfinite(keys[k].b))
            return false;
        if (std::memcmp(&keys[k].r, &keys[0].r, 3 * sizeof(float)) != 0)
            return false;
    }
    for (int k = 0; k < alphaCount; ++k)
    {
        if (!std::isfinite(keys[k].a) || std::memcmp(&keys[k].a, &keys[0].a, sizeof(float)) != 0)
            return false;
    }
    return true;
}

// The colour such a gradient gives at every place, without a walk of its keys: the first
// key's colour and alpha, which a step takes and a blend between equal keys gives back up
// to the sign of a zero; white in the channels of which it has fewer than two keys, as its
// evaluation gives.
ColorRGBAf OneColourOf(const Gradient& gradient)
{
    const ColorRGBAf& key = gradient.m_Keys[0];
    const bool colours = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys) >= 2;
    const bool alphas = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys) >= 2;
    return ColorRGBAf(colours ? key.r : 1.0f, colours ? key.g : 1.0f, colours ? key.b : 1.0f, alphas ? key.a : 1.0f);
}

Vector3f PointXYZ(const LinePoints& line, int32_t i)
{
    return Vector3f(line.points[i][0], line.points[i][1], line.points[i][2]);
}

// The two vertex layouts, inlined into the emitters: a pair is the builder's unit of work.
// The cursor goes by value and comes back advanced, so that it stays in a register while
// the vertex bytes (which may alias anything) are stored.
[[gnu::always_inline]] inline uint8_t* WritePlainVertex(uint8_t* cursor, const Matrix4x4f& output, const Vector3f& position, ColorRGBA32 color, float u,
                                                        float v)
{
    // The output matrix's MultiplyPoint3 on four lanes at once: lanes 0-2 are its sums in
    // the same order, lane 3 is overwritten by the colour.
    Lanes4 x, y, z, w;
    std::memcpy(&x, output.m_Data, 16);
    std::memcpy(&y, output.m_Data + 4, 16);
    std::memcpy(&z, output.m_Data + 8, 16);
    std::memcpy(&w, output.m_Data + 12, 16);
    const Lanes4 p = x * position.x + y * position.y + z * position.z + w;
    const float uv[2] = {u, v};
    std::memcpy(cursor, &p, 16);
    std::memcpy(cursor + 12, &color, 4);
    std::memcpy(cursor + 16, uv, 8);
    return cursor + kLineVertexSize;
}

[[gnu::always_inline]] inline uint8_t* WriteLitVertex(uint8_t* cursor, const Matrix4x4f& output, const Vector3f& position, ColorRGBA32 color, float u, float v,
                                                  const float pairVector[2])
{
    const Vector3f p = output.MultiplyPoint3(position);
    const Vector3f normal = output.GetAxis(2);
    const Vector3f tangent = output.MultiplyVector3(Vector3f(pairVector[1], -pairVector[0], 0.0f));
    const float tangentW = 1.0f;
    const float uv[2] = {u, v};
    std::memcpy(cursor, &p.x, 12);
    std::memcpy(cursor + 12, &normal.x, 12);
    std::memcpy(cursor + 24, &tangent.x, 12);
    std::memcpy(cursor + 36, &tangentW, 4);
    std::memcpy(cursor + 40, &color, 4);
    std::memcpy(cursor + 44, uv, 8);
    return cursor + kLineVertexLitSize;
}

[[gnu::always_inline]] inline uint8_t* WritePair(uint8_t* cursor, const Matrix4x4f& output, const Vector3f& first, const Vector3f& second, float vFirst,
                                             float vSecond, float u, ColorRGBA32 color, bool lit, const float pairVector[2])
{
    if (lit)
    {
        cursor = WriteLitVertex(cursor, output, first, color, u, vFirst, pairVector);
        return WriteLitVertex(cursor, output, second, color, u, vSecond, pairVector);
    }
    cursor = WritePlainVertex(cursor, output, first, color, u, vFirst);
    return WritePlainVertex(cursor, output, second, color, u, vSecond);
}
} // namespace

uint32_t LineBuilder::CountVertices(int32_t pointCount, bool loop, int32_t numCornerVertices, int32_t numCapVertices)
{
    // In 64 bits: stored point and corner counts can be large enough to wrap 32.
    const uint64_t corner = uint64_t(std::max(numCornerVertices, 0));
    const uint64_t cap = uint64_t(std::max(numCapVertices, 0));
    const uint64_t perInterior = corner > 0 ? 2 * (corner + 1) : 2;
    uint64_t count = 0;
    if (loop)
    {
        if (pointCount < 3)
            return 0;
        // Points 1..n visited, all interior; point 1 writes one pair.
        count = 2 + (uint64_t(pointCount) - 1) * perInterior;
    }
    else
    {
        if (pointCount < 2)
            return 0;
        const uint64_t caps = cap > 0 ? 2 * 2 * (cap + 2) : 0;
        count = 4 + caps + (uint64_t(pointCount) - 2) * perInterior;
    }
    return count <= kLineMaxVertices ? uint32_t(count) : 0;
}

namespace
{
// PreparePoints but for the mitres, which the caller works out.
float PreparePointsAndNormals(LinePoints& line, const Matrix4x4f& build, const Vector3f* positions, float widthMultiplier)
{
    const int32_t e = line.count;
    const int32_t first = line.loop ? 1 : 0;
    const int32_t positionCount = line.loop ? e - 3 : e;
    // The matrix and each position are read into locals first: the stores to the points
    // could otherwise alias them, and every row would load them again.
    float m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = build.Get(row, column);
    // An open line's points are prepared as they are transformed, while the rows of each
    // block are in lanes, a block behind the transform; a block with a coincident point
    // is prepared point by point, in its turn. The points left over are prepared below.
    const int32_t lanes = LineBuilderLanes::LaneCount();
    float remembered[3] = {1.0f, 0.0f, 0.0f};
    int32_t transformed = 0;
    int32_t i = 0;
    if (!line.loop && positionCount >= 2 * lanes)
    {
        transformed = LineBuilderLanes::TransformPoints(line, build, positions, lanes, 0);
        PreparePoint(line, 0, widthMultiplier, remembered);
        i = 1;
        while (LineBuilderLanes::TransformAndPreparePoints(line, build, positions, positionCount, widthMultiplier, remembered, transformed, i))
        {
            for (int32_t k = 0; k < lanes; ++k, ++i)
                PreparePoint(line, i, widthMultiplier, remembered);
        }
    }
    transformed += LineBuilderLanes::TransformPoints(line, build, positions + transformed, positionCount - transformed, first + transformed);
    // The positions that do not fill a last block, where the pass above has not taken them (a
    // loop, or an open line shorter than two blocks): one more block that ends at the last
    // position, over positions already transformed, which it writes again with the same bits.
    if (transformed < positionCount && positionCount >= lanes)
        transformed = positionCount - lanes +
                      LineBuilderLanes::TransformPoints(line, build, positions + (positionCount - lanes), lanes, first + positionCount - lanes);
    for (int32_t k = transformed; k < positionCount; ++k)
    {
        const float x = positions[k].x, y = positions[k].y, z = positions[k].z;
        float* out = line.points[first + k];
        for (int row = 0; row < 4; ++row)
            out[row] = m[row][0] * x + m[row][1] * y + m[row][2] * z + m[row][3];
    }
    if (line.loop)
    {
        std::memcpy(line.points[0], line.points[e - 3], sizeof(float[4]));
        std::memcpy(line.points[e - 2], line.points[1], sizeof(float[4]));
        std::memcpy(line.points[e - 1], line.points[2], sizeof(float[4]));
    }

    // Each point's segment and its own normal first, a block of lanes at a time where none
    // of the block is coincident with the point before it. The bends below form one chain
    // from point to point and run in a pass of their own.
    if (i == 0 && e > 0)
    {
        PreparePoint(line, 0, widthMultiplier, remembered);
        i = 1;
    }
    for (i = LineBuilderLanes::PreparePoints(line, i, e, widthMultiplier, remembered); i + lanes <= e;
         i = LineBuilderLanes::PreparePoints(line, i, e, widthMultiplier, remembered))
    {
        // A block with a coincident point, point by point.
        for (int32_t k = 0; k < lanes; ++k, ++i)
            PreparePoint(line, i, widthMultiplier, remembered);
    }
    // The points the widest blocks leave over: one more block that ends at the last point,
    // over points already prepared, which it prepares again with the same bits, where none
    // of it is coincident with the point before it; else in blocks of four.
    if (i < e && e - lanes >= 1 && LineBuilderLanes::PreparePoints(line, e - lanes, e, widthMultiplier, remembered) == e)
        i = e;
    for (i = LineBuilderLanes::PreparePointsInFours(line, i, e, widthMultiplier, remembered); i + 4 <= e;
         i = LineBuilderLanes::PreparePointsInFours(line, i, e, widthMultiplier, remembered))
    {
        for (int32_t k = 0; k < 4; ++k, ++i)
            PreparePoint(line, i, widthMultiplier, remembered);
    }
    for (; i < e; ++i)
        PreparePoint(line, i, widthMultiplier, remembered);
    // A loop's last point has no segment: its distance is the one before, exactly, so that
    // the closing point's place divided by the total is 1.
    const int32_t summed = line.loop && e > 0 ? e - 1 : e;
    const float total = LineBuilderLanes::SumDistances(line.segmentLengths, line.distances, summed);
    if (summed < e && line.distances != nullptr)
        line.distances[summed] = total;

    // A segment shorter than the line is wide bends both its ends' normals towards their
    // mean, so a dense polyline does not fold over itself. Each bend takes the bent normal
    // before it as its input, a chain that a point whose segment does not bend breaks: the
    // point after such a point starts from its unbent normal. The points are cut at such
    // breaks into sections that are bent side by side, so that their chains overlap.
    const int32_t bendEnd = line.loop ? e - 2 : e;
    if (bendEnd > 1)
    {
        const int sections = LineBuilderLanes::LaneCount();
        DebugAssert(sections <= kMostBendSections);
        // The lane counts are powers of two: the even shares are shifts, not divisions.
        const int sectionShift = std::countr_zero(unsigned(sections));
        DebugAssert((1 << sectionShift) == sections);
        int32_t starts[kMostBendSections + 1];
        starts[0] = 1;
        // Each search starts from its even share of the points, not from where the one
        // before stopped, so that the searches do not wait on each other; a search that
        // ran past the next share's start leaves that section empty. (Searching from a
        // start found before finds that start again, so this cuts where searching on from
        // the section before would.)
        for (int k = 1; k < sections; ++k)
        {
            const int32_t share = int32_t(1 + ((int64_t(bendEnd - 1) * k) >> sectionShift));
            starts[k] = std::max(starts[k - 1], NextSectionStart(line, share, bendEnd, widthMultiplier));
        }
        starts[sections] = bendEnd;
        LineBuilderLanes::BendSections(line, starts, widthMultiplier, line.loop ? LoopFirstLength(line) : 0.0f);
    }

    return MaxFloat(total, 1e-6f);
}

// The mitre offsets of joints from `first` to the last.
void PrepareMitresFrom(LinePoints& line, int32_t first)
{
    const int32_t mitreEnd = line.count - 2;
    int32_t mitre = LineBuilderLanes::PrepareMitres(line, first, mitreEnd);
    mitre = LineBuilderLanes::PrepareMitresInFours(line, mitre, mitreEnd);
    for (; mitre < mitreEnd; ++mitre)
        LineBuilder::PrepareMitre(line, mitre);
}
} // namespace

float LineBuilder::PreparePoints(LinePoints& line, const Matrix4x4f& build, const Vector3f* positions, float widthMultiplier)
{
    const float total = PreparePointsAndNormals(line, build, positions, widthMultiplier);
    PrepareMitresFrom(line, 0);
    return total;
}

void LineBuilder::WriteVertex(uint8_t*& cursor, const Matrix4x4f& output, const Vector3f& position, ColorRGBA32 color, float u, float v)
{
    cursor = WritePlainVertex(cursor, output, position, color, u, v);
}

void LineBuilder::WriteVertexLit(uint8_t*& cursor, const Matrix4x4f& output, const Vector3f& position, ColorRGBA32 color, float u, float v,
                                 const float pairVector[2])
{
    cursor = WriteLitVertex(cursor, output, position, color, u, v, pairVector);
}

void LineBuilder::EmitCorner(int32_t i, uint8_t*& cursor, const Matrix4x4f& output, const LinePoints& line, float width, float u, ColorRGBA32 color,
                             bool lit)
{
    const float h = width * 0.5f;
    const int32_t k = line.numCornerVertices;
    const float* ni = line.normals[i];
    const float* nNext = line.normals[i + 1];
    float delta = std::atan2(nNext[1], nNext[0]) - std::atan2(ni[1], ni[0]);
    if (delta < -kPi)
        delta += 2.0f * kPi;
    else if (delta > kPi)
        delta -= 2.0f * kPi;
    const float z = line.points[i][2];
    float sigma = delta >= 0.0f ? -1.0f : 1.0f;
    if (z > 0.0f)
        sigma = -sigma;
    const float* c = line.cornerOffsets[i - 1];
    const float q[2] = {line.points[i][0] + sigma * c[0] * h, line.points[i][1] + sigma * c[1] * h};
    const Vector3f pivot(q[0], q[1], z);
    const int32_t firstStep = line.loop && i == 1 ? k : 0;
    uint8_t* out = cursor;
    for (int32_t j = firstStep; j <= k; ++j)
    {
        float rotated[2];
        Rotate(ni, delta * float(j) / float(k), rotated);
        const Vector3f outer(q[0] + 2.0f * h * sigma * rotated[0], q[1] + 2.0f * h * sigma * rotated[1], z);
        const Vector3f& first = sigma >= 0.0f ? pivot : outer;
        const Vector3f& second = sigma >= 0.0f ? outer : pivot;
        const float pairVector[2] = {second.x - first.x, second.y - first.y};
        out = WritePair(out, output, first, second, 1.0f, 0.0f, u, color, lit, pairVector);
    }
    cursor = out;
}

void LineBuilder::EmitCap(int32_t i, int side, uint8_t*& cursor, const Matrix4x4f& output, const LinePoints& line, float width, float u,
                          ColorRGBA32 color, bool lit)
{
    const float h = width * 0.5f;
    const int32_t k = line.numCapVertices;
    const float* n = line.normals[std::min(i + 1, line.count - 1)];
    const Vector3f centre = PointXYZ(line, i);
    if (centre.z > 0.0f)
        side = 1 - side;
    float step = kPi / float(k + 1);
    if (side == 1)
        step = -step;
    uint8_t* out = cursor;
    for (int32_t j = 0; j <= k + 1; ++j)
    {
        float rotated[2];
        Rotate(n, float(j) * step, rotated);
        const Vector3f rim(centre.x + rotated[0] * h, centre.y + rotated[1] * h, centre.z);
        const float rimV = float(j) / float(k + 1);
        if (side == 0)
            out = WritePair(out, output, rim, centre, rimV, 0.5f, u, color, lit, n);
        else
            out = WritePair(out, output, centre, rim, 0.5f, rimV, u, color, lit, n);
    }
    cursor = out;
}

namespace
{
// EmitPoint, inlined into the build loop; returns the advanced cursor.
[[gnu::always_inline]] inline uint8_t* EmitPointInline(int32_t i, uint8_t* cursor, const Matrix4x4f& output, const LinePoints& line, float width,
                                                       float u, ColorRGBA32 color, bool lit)
{
    const float h = width * 0.5f;
    const int32_t e = line.count;
    const Vector3f p = PointXYZ(line, i);
    if (i > 0 && i < e - 1)
    {
        if (line.numCornerVertices > 0)
        {
            uint8_t* out = cursor;
            LineBuilder::EmitCorner(i, out, output, line, width, u, color, lit);
            return out;
        }
        const float* c = line.cornerOffsets[i - 1];
        const Vector3f first(p.x + c[0] * h, p.y + c[1] * h, p.z);
        const Vector3f second(p.x - c[0] * h, p.y - c[1] * h, p.z);
        return WritePair(cursor, output, first, second, 1.0f, 0.0f, u, color, lit, line.normals[i]);
    }
    const float* n = line.normals[std::min(i + 1, e - 1)];
    if (i == 0 && line.numCapVertices > 0)
    {
        uint8_t* out = cursor;
        LineBuilder::EmitCap(i, 0, out, output, line, width, u, color, lit);
        cursor = out;
    }
    const Vector3f first(p.x - n[0] * h, p.y - n[1] * h, p.z);
    const Vector3f second(p.x + n[0] * h, p.y + n[1] * h, p.z);
    cursor = WritePair(cursor, output, first, second, 1.0f, 0.0f, u, color, lit, n);
    if (i == e - 1 && line.numCapVertices > 0)
    {
        uint8_t* out = cursor;
        LineBuilder::EmitCap(i, 1, out, output, line, width, u, color, lit);
        cursor = out;
    }
    return cursor;
}
} // namespace

void LineBuilder::PrepareMitre(LinePoints& line, int32_t k)
{
    const float* a = line.normals[k + 1];
    const float* b = line.normals[k + 2];
    const float limit = MaxFloat(1.0f, 3.0f * ClampFloat(line.widthRatios[k], 0.0f, 1.0f));
    const float sa = Slope(a);
    const float sb = Slope(b);
    float* offset = line.cornerOffsets[k];
    offset[0] = -a[0];
    offset[1] = -a[1];
    if (std::fabs(sa - sb) >= 1e-5f)
    {
        // Where the two offset edges meet; blended back towards the plain offset for joints
        // that are nearly straight or nearly reversed.
        const float ca = -a[1] + sa * a[0];
        const float cb = -b[1] + sb * b[0];
        const float x = (cb - ca) / (sa - sb);
        const float meet[2] = {x, ca + sa * x};
        const float dx = b[0] - a[0], dy = b[1] - a[1];
        const float sx = a[0] + b[0], sy = a[1] + b[1];
        const float f = MinFloat(ClampFloat(50.0f * (dx * dx + dy * dy), 0.0f, 1.0f), ClampFloat(50.0f * (sx * sx + sy * sy), 0.0f, 1.0f));
        offset[0] = -a[0] + f * (meet[0] + a[0]);
        offset[1] = -a[1] + f * (meet[1] + a[1]);
    }
    const float offsetSquared = offset[0] * offset[0] + offset[1] * offset[1];
    if (offsetSquared > limit * limit)
    {
        const float scale = limit / std::sqrt(offsetSquared);
        offset[0] *= scale;
        offset[1] *= scale;
    }
}

void LineBuilder::EmitPoint(int32_t i, uint8_t*& cursor, const Matrix4x4f& output, const LinePoints& line, float width, float u, ColorRGBA32 color,
                            bool lit)
{
    cursor = EmitPointInline(i, cursor, output, line, width, u, color, lit);
}

uint32_t LineBuilder::Build(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& buildMatrix, const Matrix4x4f& outputMatrix,
                            const Vector3f* positions, const float* widths, int32_t pointCount, bool loop, float depthBias)
{
    const uint32_t vertexCount = CountVertices(pointCount, loop, parameters.numCornerVertices, parameters.numCapVertices);
    if (vertexCount == 0 || positions == nullptr)
        return 0;
    const int32_t e = loop ? pointCount + 2 : pointCount;

    LinePoints line;
    line.count = e;
    line.numCornerVertices = std::max(parameters.numCornerVertices, 0);
    line.numCapVertices = loop ? 0 : std::max(parameters.numCapVertices, 0);
    line.alignment = parameters.alignment;
    line.loop = loop;
    // Each point's place on the line (clamped to 0..1), its u and its width from the curve.
    float* places = nullptr;
    float* us = nullptr;
    float* curveWidths = nullptr;
    uint32_t* colours = nullptr; // packed RGBA8
    ContiguousArraysAllocator allocator;
    allocator.AddArray(&line.points, size_t(e), 16);
    allocator.AddArray(&line.segmentLengths, size_t(e));
    allocator.AddArray(&line.widthRatios, size_t(e));
    allocator.AddArray(&line.normals, size_t(e));
    allocator.AddArray(&line.cornerOffsets, size_t(std::max(e - 2, 1)));
    allocator.AddArray(&places, size_t(e));
    allocator.AddArray(&us, size_t(e));
    allocator.AddArray(&curveWidths, size_t(e));
    allocator.AddArray(&colours, size_t(e));
    void* block = allocator.AllocateAndRelocate(kMemTempAlloc);

    line.distances = places;
    const float widthMultiplier = parameters.widthMultiplier;
    const float totalLength = PreparePointsAndNormals(line, buildMatrix, positions, widthMultiplier);
    // Interior points of a plain line without rounded corners go through the lanes in
    // whole blocks from point 1, up to a loop's closing point, which reads the first
    // position's width. The lanes work out those points' mitres themselves: only the
    // joints of the points after them are prepared, once the lanes have written theirs.
    const bool lit = parameters.generateLightingData;
    const bool inLanes = !lit && line.numCornerVertices == 0;
    const int32_t lanesEnd = loop ? e - 2 : e - 1;
    if (!inLanes)
        PrepareMitresFrom(line, 0);

    const bool perSegment = parameters.textureMode == kLineTextureDistributePerSegment || parameters.textureMode == kLineTextureRepeatPerSegment;
    const bool scaled = parameters.textureMode == kLineTextureTile || parameters.textureMode == kLineTextureRepeatPerSegment;
    const float scale = perSegment ? float(e - 1) : totalLength;
    const int32_t firstPoint = loop ? 1 : 0;
    const int32_t endPoint = loop ? e - 1 : e;
    // The distances summed in the preparation become the places, in lanes but for the
    // last points.
    for (int32_t i = LineBuilderLanes::PlacePoints(places, us, firstPoint, endPoint, perSegment, scaled, scale); i < endPoint; ++i)
    {
        const float t = (perSegment ? float(i) : places[i]) / scale;
        places[i] = ClampFloat(t, 0.0f, 1.0f);
        us[i] = scaled ? t * scale : t;
    }
    parameters.widthCurve.EvaluateUncachedMany(places + firstPoint, curveWidths + firstPoint, endPoint - firstPoint);

    const Gradient& gradient = parameters.colorGradient;
    const bool stepped = gradient.m_Mode != kGradientModeBlend;
    // The last colour packed: neighbouring points of a line often share their colour (every
    // point of a one-colour line does), and packing is a pure function of the bits.
    // A gradient of one colour packs the same at every place: it is packed once.
    const bool oneColour = PacksToOneColour(gradient);
    ColorRGBAf packedFrom = oneColour ? OneColourOf(gradient) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBA32 packed = ColorRGBA32::FromColorRGBAf(packedFrom);
    // Each point's colour, four points at a time, so that the gradient places four times in
    // one walk of its keys; a line of one colour keeps `packed` for every point.
    for (int32_t start = firstPoint; start < endPoint && !oneColour; start += 4)
    {
        const int32_t lanes = std::min<int32_t>(4, endPoint - start);
        ColorRGBAf colors[4];
        float clamped[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(clamped, places + start, size_t(lanes) * sizeof(float));
        if (stepped)
            Gradient::EvaluateFixed4(gradient, clamped, colors);
        else
            Gradient::EvaluateBlend4(gradient, clamped, colors);
        for (int32_t lane = 0; lane < lanes; ++lane)
        {
            if (std::memcmp(&colors[lane], &packedFrom, sizeof(ColorRGBAf)) != 0)
            {
                packedFrom = colors[lane];
                packed = ColorRGBA32::FromColorRGBAf(packedFrom);
            }
            std::memcpy(colours + start + lane, &packed, sizeof(packed));
        }
    }

    uint32_t packedBits;
    std::memcpy(&packedBits, &packed, sizeof(packedBits));
    const LinePlainPoints plain = {&line, &outputMatrix, curveWidths, us, oneColour ? nullptr : colours, packedBits, widths, loop ? 1 : 0, widthMultiplier, depthBias};
    uint8_t* out = cursor;
    for (int32_t i = firstPoint; i < endPoint; ++i)
    {
        if (i == 1 && inLanes)
        {
            i = LineBuilderLanes::WritePlainPoints(out, plain, i, lanesEnd);
            PrepareMitresFrom(line, i - 1);
            if (i >= endPoint)
                break;
        }
        ColorRGBA32 color = packed;
        if (!oneColour)
            std::memcpy(&color, colours + i, sizeof(color));
        // Point i of a loop stands for position i - 1, the closing point for position 0.
        const int32_t position = loop ? (i - 1) % (pointCount - 1) : i;
        const float factor = widths != nullptr ? widths[position] : 1.0f;
        const float width = curveWidths[i] * widthMultiplier * factor;
        line.points[i][2] += width * depthBias;
        out = EmitPointInline(i, out, outputMatrix, line, width, us[i], color, lit);
    }
    cursor = out;
    FreeLabeled(block, kMemTempAlloc);
    return vertexCount;
}

const VertexChannelsInfo& LineBuilder::GetVertexChannels(bool lit)
{
    static const VertexChannelsInfo plain = [] {
        VertexChannelsInfo channels;
        channels.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        channels.channels[kShaderChannelColor] = ChannelInfo{0, 12, kVertexFormatUNorm8, 4};
        channels.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat, 2};
        return channels;
    }();
    static const VertexChannelsInfo withLighting = [] {
        VertexChannelsInfo channels;
        channels.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        channels.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kVertexFormatFloat, 3};
        channels.channels[kShaderChannelTangent] = ChannelInfo{0, 24, kVertexFormatFloat, 4};
        channels.channels[kShaderChannelColor] = ChannelInfo{0, 40, kVertexFormatUNorm8, 4};
        channels.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 44, kVertexFormatFloat, 2};
        return channels;
    }();
    return lit ? withLighting : plain;
}
