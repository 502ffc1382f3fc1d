/*
 * Produces outline paths in two independent ways. From a texture, the sprite's rectangle is
 * widened to whole texels, its pixels are cropped out and traced by the outline generator, and the
 * traced points are shifted towards the pivot. From a mesh, the edges of the triangles are counted
 * in a hash table, those seen once are kept, and these are chained end to start into paths. Both
 * fill a list owned by the caller, and nothing is kept between calls.
 */
#include "Runtime/Graphics/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/OutlineGenerator.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"

namespace
{
constexpr int kMaxSpriteOutlineExtrusion = 32;

// The boundary-edge table of a mesh outline: open addressing over 16-byte slots keyed by
// the unordered vertex pair, probing 1, 2, 3 ... slots further; two thirds of the slots
// may be taken before the table grows.
class MeshEdgeTable
{
public:
    // The pair is stored in the direction in which it was first seen. For an edge counted once
    // that is its triangle's winding, which the walk in GenerateMeshOutline relies on.
    struct Slot
    {
        uint32_t hash = kEmpty;
        uint32_t a = 0;
        uint32_t b = 0;
        int32_t count = 0;
    };
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    // Adds one use of an edge, in either direction. Both indices must fit in 16 bits, as they are
    // packed into one 32-bit key.
    void Count(uint32_t a, uint32_t b)
    {
        const uint32_t key = (std::min(a, b) << 16) | std::max(a, b);
        // Clearing the low two bits means that a hash can never equal kEmpty. It also lets
        // different pairs share a hash: (0, 1), (0, 2) and (0, 3) all give 0, which is why Find
        // compares the vertices as well.
        const uint32_t hash = key & ~3u;
        if (m_Slots.empty())
            m_Slots.resize(64);
        if (Slot* slot = Find(hash, a, b))
        {
            ++slot->count;
            return;
        }
        // Checked only for a new pair, before it goes in. With 64 slots the limit is 42, so the
        // 43rd pair first doubles the table to 128.
        if (m_Occupied >= m_Slots.size() * 2 / 3)
            Rebuild(m_Occupied * 3 < m_Slots.size() ? m_Slots.size() : m_Slots.size() * 2);
        Insert(Slot{hash, a, b, 1});
    }
    const std::vector<Slot>& Slots() const { return m_Slots; }

private:
    static bool SamePair(const Slot& slot, uint32_t a, uint32_t b) { return (slot.a == a && slot.b == b) || (slot.a == b && slot.b == a); }
    Slot* Find(uint32_t hash, uint32_t a, uint32_t b)
    {
        // The mask works because the size is a power of two: 64 at first, then doubled.
        const size_t mask = m_Slots.size() - 1;
        size_t index = (hash >> 4) & mask;
        for (size_t k = 1; k <= m_Slots.size(); ++k)
        {
            Slot& slot = m_Slots[index];
            if (slot.hash == kEmpty)
                return nullptr;
            if (slot.hash == hash && SamePair(slot, a, b))
                return &slot;
            // The offsets from the first slot are 1, 3, 6, 10 and so on; in a table with a
            // power-of-two size they reach every slot.
            index = (index + k) & mask;
        }
        return nullptr;
    }
    // Expects a pair that is not in the table yet and at least one empty slot, without which the
    // probing would not end.
    void Insert(const Slot& entry)
    {
        const size_t mask = m_Slots.size() - 1;
        size_t index = (entry.hash >> 4) & mask;
        for (size_t k = 1; m_Slots[index].hash != kEmpty; ++k)
            index = (index + k) & mask;
        m_Slots[index] = entry;
        ++m_Occupied;
    }
    void Rebuild(size_t size)
    {
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.resize(size);
        // Insert counts the entries again, so the total has to restart at 0. Entries may land in a
        // new order, which also changes the order in which edges are later walked.
        m_Occupied = 0;
        for (const Slot& slot : old)
            if (slot.hash != kEmpty)
                Insert(slot);
    }

    std::vector<Slot> m_Slots;
    size_t m_Occupied = 0;
};

// Reads through a byte offset, so a vertex may carry more data after its first two floats. The
// index must lie within the position data.
Vector2f VertexPosition(const void* positions, size_t stride, uint32_t index)
{
    float xy[2];
    std::memcpy(xy, static_cast<const uint8_t*>(positions) + size_t(index) * stride, sizeof(xy));
    return Vector2f(xy[0], xy[1]);
}
} // namespace

bool GetRectPixelBounds(int dataWidth, int dataHeight, const Rectf& rect, int& x0, int& y0, int& x1, int& y1)
{
    x0 = int(std::floor(rect.x));
    y0 = int(std::floor(rect.y));
    x1 = int(std::ceil(rect.x + rect.width));
    y1 = int(std::ceil(rect.y + rect.height));
    // Tested before the clamping, which would hide an overhang. For a texture 16 wide, an end of
    // 17 passes and is cut to 16, while 17.5 rounds up to 18 and is outside.
    const bool outside = x0 < 0 || y0 < 0 || y1 > dataHeight + 1 || x1 > dataWidth + 1;
    x1 = std::min(x1, dataWidth);
    y1 = std::min(y1, dataHeight);
    return outside;
}

int GetSpriteOutlineExtrusion(int extrude)
{
    if (extrude == 0)
        return 1;
    // The unsigned comparison sends negative values to the upper limit as well: -1 becomes 32.
    return uint32_t(extrude) > uint32_t(kMaxSpriteOutlineExtrusion) ? kMaxSpriteOutlineExtrusion : extrude;
}

float GetSpriteOutlineTolerance(float detail) { return detail >= 0.0f ? 1.0f - std::min(detail, 1.0f) : detail; }

void GenerateSpriteOutline(int32_t textureInstanceID, const Rectf& rect, const Vector2f& pivotOffset, int alphaTolerance, int holeDetection,
                           int extrude, float detail, GeneratedOutlinePaths& paths)
{
    Object* object = textureInstanceID != 0 ? Object::IDToPointer(textureInstanceID) : nullptr;
    const Texture2D* texture = dynamic_cast<const Texture2D*>(object);
    if (texture == nullptr)
        return;
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    int x0, y0, x1, y1;
    if (GetRectPixelBounds(width, height, rect, x0, y0, x1, y1))
        return;
    const int w = x1 - x0, h = y1 - y0;
    // A rectangle starting at the texture's far edge passes the bounds test but is empty after
    // clamping: x from 16 to 17 on a texture 16 wide gives a width of 0.
    if (w <= 0 || h <= 0)
        return;
    // The generator's points count from the corner of the crop. For a whole-texel rectangle 10
    // wide with no pivot offset the shift is 5, so x runs from -5 to 5.
    const float shiftX = float(w) * 0.5f + pivotOffset.x - (rect.x - float(x0));
    const float shiftY = float(h) * 0.5f + pivotOffset.y - (rect.y - float(y0));

    dynamic_array<ColorRGBA32> image(kMemDefault);
    image.resize_initialized(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
    if (!texture->GetPixels32(0, image.data(), int(image.size())))
    {
        ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?");
        return;
    }
    dynamic_array<ColorRGBA32> crop(kMemDefault);
    crop.resize_initialized(size_t(w) * size_t(h), ColorRGBA32(0, 0, 0, 0));
    for (int row = 0; row < h; ++row)
        std::memcpy(&crop[size_t(row) * size_t(w)], &image[size_t(y0 + row) * size_t(width) + size_t(x0)], size_t(w) * sizeof(ColorRGBA32));
    image.clear();

    // The generator keeps a fraction of its traced vertices: the complement of the
    // tolerance; the automatic tolerance keeps them all.
    const float tolerance = GetSpriteOutlineTolerance(detail);
    OutlineGenerator generator;
    // Clamping comes before the narrowing to a byte, where 300 would turn into 44. A detail of
    // 0.25 gives the tolerance 0.75 and so the fraction 0.25.
    generator.Generate(reinterpret_cast<const uint8_t*>(crop.data()), w, h, uint8_t(std::clamp(alphaTolerance, 0, 255)),
                       GetSpriteOutlineExtrusion(extrude), tolerance >= 0.0f ? 1.0f - tolerance : 1.0f);

    // Cleared only now, so that each early return above leaves the caller's paths untouched.
    paths.clear();
    for (const Outline& outline : generator.GetOutlines())
    {
        if (outline.GetKind() == kOutlineHole && holeDetection == 0)
            continue;
        dynamic_array<Vector2f>& path = paths.emplace_back(kMemDefault);
        for (const OutlineVertex& vertex : outline.GetVertices())
            path.push_back(Vector2f(vertex.x - shiftX, vertex.y - shiftY));
    }
}

void GenerateMeshOutline(const uint16_t* indices, size_t indexCount, const void* positions, size_t stride, GeneratedOutlinePaths& paths)
{
    paths.clear();
    MeshEdgeTable table;
    // Leftover indices that make no full triangle are ignored, and with a count of 0 the index
    // pointer is never read.
    for (size_t t = 0; t + 2 < indexCount; t += 3)
    {
        const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        table.Count(i0, i1);
        table.Count(i1, i2);
        table.Count(i2, i0);
    }
    struct Edge
    {
        uint32_t a, b;
    };
    std::vector<Edge> edges;
    for (const MeshEdgeTable::Slot& slot : table.Slots())
        if (slot.hash != MeshEdgeTable::kEmpty && slot.count == 1)
            edges.push_back({slot.a, slot.b});

    // One path per boundary loop: from the first unused edge, follow the unused edge that
    // starts where the previous one ends until the loop closes or no edge continues it.
    std::vector<bool> used(edges.size(), false);
    for (size_t start = 0; start < edges.size(); ++start)
    {
        if (used[start])
            continue;
        dynamic_array<Vector2f>& path = paths.emplace_back(kMemDefault);
        size_t current = start;
        for (;;)
        {
            used[current] = true;
            path.push_back(VertexPosition(positions, stride, edges[current].a));
            // The loop closes by vertex index, not by position, and the first point is not
            // repeated at the end. A quad of triangles 0 1 2 and 0 2 3 gives the points 0, 1, 2,
            // 3.
            if (edges[current].b == edges[start].a)
                break;
            size_t next = edges.size();
            // Edges before start are all used by now, so the search can begin after it. Edges are
            // followed only from a to b, so neighbouring triangles must be wound the same way for
            // a loop to close.
            for (size_t j = start + 1; j < edges.size(); ++j)
                if (!used[j] && edges[j].a == edges[current].b)
                {
                    next = j;
                    break;
                }
            if (next == edges.size())
                break;
            current = next;
        }
    }
}
