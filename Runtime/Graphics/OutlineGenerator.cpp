/*
 * Turns the alpha channel of a 4-byte-per-pixel image into simplified vertex loops around the
 * opaque areas and the holes in them. Generate drives the work: pixels become a grid of pixel
 * corners, contours are traced off a working copy of that grid until no bit is left, and the
 * untouched reference copy tells an outer contour from a hole. Each contour goes into an Outline,
 * whose Build must run before Simplify, because Simplify restarts from the vertices and bounds
 * that Build stored. Winding links the stages: the signed area is positive for outer loops and
 * negative for holes, so normals point away from the opaque side in both.
 */
#include "Runtime/Graphics/OutlineGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Steps around a grid point, clockwise from "left" with y up.
const int kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

int Sign(float v) { return (v > 0) - (v < 0); }

int DirectionIndex(int dx, int dy)
{
    for (int i = 0; i < 8; ++i)
    {
        if (kDirections[i][0] == dx && kDirections[i][1] == dy)
            return i;
    }
    // A zero step also ends up here and reads as "left", so callers filter out equal points first.
    return 0;
}

// Distance in units in the last place, for floats of the same sign.
bool WithinUlps(float a, float b, int32_t ulps)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Bit patterns of opposite signs lie far apart, so here only equal values pass, which lets -0
    // match +0.
    if ((ia < 0) != (ib < 0))
        return a == b;
    int64_t difference = int64_t(ia) - int64_t(ib);
    return difference <= ulps && difference >= -ulps;
}

// True for zero of either sign as well as positive values.
bool IsNonNegative(float v) { return v >= 0.0f; }
}

// ---- BitGrid ----

BitGrid::BitGrid(int width, int height) : m_Width(std::max(width, 0)), m_Height(std::max(height, 0))
{
    size_t bits = size_t(m_Width) * size_t(m_Height);
    // Rounds up to whole words: 33 points need (33 + 31) / 32 = 2 words.
    m_Words.assign((bits + 31) / 32, 0u);
}

// Points outside the grid read as clear, so the tracer can probe all eight neighbours at the
// border without range checks of its own.
bool BitGrid::Get(int x, int y) const
{
    if (!Contains(x, y))
        return false;
    size_t n = size_t(x) + size_t(y) * size_t(m_Width);
    return (m_Words[n / 32] >> (n % 32)) & 1u;
}

void BitGrid::Set(int x, int y, bool value)
{
    if (!Contains(x, y))
        return;
    size_t n = size_t(x) + size_t(y) * size_t(m_Width);
    if (value)
        m_Words[n / 32] |= 1u << (n % 32);
    else
        m_Words[n / 32] &= ~(1u << (n % 32));
}

void BitGrid::Toggle(int x, int y)
{
    if (!Contains(x, y))
        return;
    size_t n = size_t(x) + size_t(y) * size_t(m_Width);
    m_Words[n / 32] ^= 1u << (n % 32);
}

// Scans in row order, so the result has the smallest y with a set point and the smallest x in that
// row. TraceNextContour relies on this for its starting direction. On false, x and y are left
// untouched.
bool BitGrid::FindFirstSet(int& x, int& y) const
{
    for (size_t w = 0; w < m_Words.size(); ++w)
    {
        // __builtin_ctz is undefined for zero, so empty words have to be skipped before it.
        if (m_Words[w] == 0)
            continue;
        size_t n = w * 32 + size_t(__builtin_ctz(m_Words[w]));
        x = int(n % size_t(m_Width));
        y = int(n / size_t(m_Width));
        return true;
    }
    return false;
}

// ---- Grid building ----

static void DilateMask(std::vector<uint8_t>& mask, int width, int height, int extrusion)
{
    if (width == 0 || height == 0)
        return;
    std::vector<int32_t> distance(size_t(width) * size_t(height));
    // City-block distances inside the image reach at most width + height - 2, so a real distance
    // wins against this start value.
    const int32_t far = width + height;
    // This pass carries distances from smaller x and y, the one below from larger x and y.
    // Together they give the city-block distance to the nearest set pixel.
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            size_t i = size_t(y) * width + x;
            if (mask[i])
            {
                distance[i] = 0;
                continue;
            }
            int32_t d = far;
            if (y > 0)
                d = std::min(d, distance[i - width] + 1);
            if (x > 0)
                d = std::min(d, distance[i - 1] + 1);
            distance[i] = d;
        }
    }
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = width - 1; x >= 0; --x)
        {
            size_t i = size_t(y) * width + x;
            int32_t d = distance[i];
            if (y + 1 < height)
                d = std::min(d, distance[i + width] + 1);
            if (x + 1 < width)
                d = std::min(d, distance[i + 1] + 1);
            distance[i] = d;
            // The mask can change here because this pass reads only the distances. With extrusion
            // 1, a lone pixel gains its four side neighbours, while a diagonal one is at distance
            // 2 and stays clear.
            if (d <= extrusion)
                mask[i] = 1;
        }
    }
}

// Grid points are pixel corners, hence one more than the pixels on each axis. A gap one pixel wide
// vanishes, since the pixels on both sides set all its corners; a gap two pixels wide leaves one
// clear column. The caller must pass non-null pixels for a non-empty image.
BitGrid BuildOutlineGrid(const uint8_t* pixels, int width, int height, uint8_t alphaThreshold, int extrusion)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint8_t> mask(size_t(width) * size_t(height));
    // The comparison is strict: alpha equal to the threshold counts as transparent.
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = pixels[i * 4 + 3] > alphaThreshold;
    DilateMask(mask, width, height, extrusion);

    BitGrid grid(width + 1, height + 1);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (!mask[size_t(y) * width + x])
                continue;
            grid.Set(x, y, true);
            grid.Set(x + 1, y + 1, true);
            grid.Set(x, y + 1, true);
            grid.Set(x + 1, y, true);
        }
    }
    return grid;
}

// ---- Tracing ----

static bool FindNextBoundaryPoint(const BitGrid& grid, int prevX, int prevY, int curX, int curY, int& nextX, int& nextY)
{
    if (prevX == curX && prevY == curY)
        return false;
    // The sweep starts one step past the direction back to the previous point, so the walk hugs
    // the same side of the shape throughout.
    int k = DirectionIndex(Sign(float(prevX - curX)), Sign(float(prevY - curY)));
    // The eighth try is the previous point itself, so at the tip of a one-point-wide spur the walk
    // turns back. Only an isolated point finds nothing.
    for (int i = 0; i < 8; ++i)
    {
        const int* step = kDirections[(k + 1 + i) % 8];
        if (grid.Get(curX + step[0], curY + step[1]))
        {
            nextX = curX + step[0];
            nextY = curY + step[1];
            return true;
        }
    }
    return false;
}

// Inverts the grid inside a closed contour and clears the contour itself. Clear points inside
// become set, so a hole turns into a solid shape that the next search finds, and an island within
// that hole becomes set again once the hole has been inverted in turn.
void ToggleContourInterior(BitGrid& grid, const std::vector<OutlineVertex>& v)
{
    const int n = int(v.size());
    if (n == 0)
        return;
    // Rows are toggled between this fixed column and the contour. Where two sides of the contour
    // cross a row, the shared part is toggled twice and cancels, leaving only the span between
    // them inverted.
    const int a = int(v[0].x);
    // The contour is closed, so the last point's row is the one the first run came from.
    int c = int(v[n - 1].y);
    int j = 0;
    while (j < n)
    {
        int d = int(v[j].x), e = int(v[j].y);
        ++j;
        // Along a horizontal run keep the end that faces the way the contour came from.
        while (j < n && int(v[j].y) == e)
        {
            int x = int(v[j].x);
            if ((x > d && c < e) || (x < d && c > e))
                d = x;
            ++j;
        }
        int from = std::min(d, a), to = std::max(d, a);
        for (int x = from; x < to; ++x)
            grid.Toggle(x, e);
        // A run that turns back to the row it came from bounds no interior.
        if (j < n && c != e && int(v[j].y) == c && from < to)
        {
            // Toggling is its own inverse, so this undoes the loop above.
            for (int x = from; x < to; ++x)
                grid.Toggle(x, e);
        }
        c = e;
    }
    // The spans exclude their upper end and can miss points along horizontal runs, so contour
    // points are cleared explicitly, after all toggling.
    for (const OutlineVertex& vertex : v)
        grid.Set(int(vertex.x), int(vertex.y), false);
}

// Consumes the next contour from workingGrid; call it with the same two grids until it returns
// false. Contours that are too small are removed from the grid without being reported, and the
// outputs hold a result only when it returns true.
bool TraceNextContour(BitGrid& workingGrid, const BitGrid& referenceGrid, OutlineKind& kind, float& area, std::vector<OutlineVertex>& vertices)
{
    // A trace visits each grid point at most a few times; the cap only guards against
    // a pathological grid looping without returning to its start.
    const size_t maximumSteps = size_t(workingGrid.GetWidth()) * size_t(workingGrid.GetHeight()) * 4 + 16;
    for (;;)
    {
        int sx, sy;
        if (!workingGrid.FindFirstSet(sx, sy))
            return false;
        kind = referenceGrid.Get(sx, sy) ? kOutlineOuter : kOutlineHole;
        vertices.clear();
        // The walk pretends to arrive from the left, which is known to be clear because the start
        // is the first set point of its row.
        int prevX = sx - 1, prevY = sy, curX = sx, curY = sy;
        area = 0.0f;
        for (size_t step = 0; step < maximumSteps; ++step)
        {
            OutlineVertex vertex;
            vertex.x = float(curX);
            vertex.y = float(curY);
            vertices.push_back(vertex);
            int nextX, nextY;
            if (!FindNextBoundaryPoint(workingGrid, prevX, prevY, curX, curY, nextX, nextY))
                break;
            // Shoelace sum for the signed area. It runs before the test for the start point, so
            // the closing edge is counted too.
            area += (float(curX) * float(nextY) - float(curY) * float(nextX)) * 0.5f;
            prevX = curX;
            prevY = curY;
            curX = nextX;
            curY = nextY;
            if (curX == sx && curY == sy)
                break;
        }
        ToggleContourInterior(workingGrid, vertices);
        // Guarantees progress even if the toggling left the start point set.
        workingGrid.Set(sx, sy, false);
        // A 2 by 2 pixel block in the grid has area 4 and is kept; a 1 by 3 strip has area 3 and
        // is dropped.
        if (std::fabs(area) < 4.0f)
            continue;
        // Fixes the winding that the normals and the dent test depend on: positive area for outer
        // contours, negative for holes.
        if ((area < 0.0f && kind == kOutlineOuter) || (area > 0.0f && kind == kOutlineHole))
            std::reverse(vertices.begin(), vertices.end());
        area = std::fabs(area);
        return true;
    }
}

void OutlineGenerator::Generate(const uint8_t* pixels, int width, int height, uint8_t alphaThreshold, int extrusion, float detail)
{
    m_Outlines.clear();
    if (width <= 0 || height <= 0 || pixels == nullptr)
        return;
    // Even a request of 0 dilates the mask by 1.
    extrusion = std::clamp(extrusion, 1, 32);
    m_ReferenceGrid = BuildOutlineGrid(pixels, width, height, alphaThreshold, extrusion);
    // Tracing eats the working grid, while the reference must keep the original bits to classify
    // later contours.
    m_WorkingGrid = m_ReferenceGrid;

    OutlineKind kind;
    float area;
    std::vector<OutlineVertex> vertices;
    while (TraceNextContour(m_WorkingGrid, m_ReferenceGrid, kind, area, vertices))
    {
        Outline& outline = m_Outlines.emplace_back();
        outline.Build(width, height, kind, area, vertices, 1.0f);
    }
    for (Outline& outline : m_Outlines)
    {
        outline.Simplify(detail);
        for (OutlineVertex& v : outline.GetVertices())
        {
            // Rounding comes last because simplifying and clipping produce fractional positions.
            // Halves go up: 2.5 becomes 3.
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
    }
}

// ---- Outline ----

int Outline::Wrap(int i) const
{
    int n = int(m_Vertices.size());
    // The remainder keeps the sign of i: with 5 vertices, -1 gives -1 and then 4. The list must
    // not be empty, or this divides by zero.
    int r = i % n;
    return r < 0 ? r + n : r;
}

OutlineVertex& Outline::At(int i) { return m_Vertices[Wrap(i)]; }

void Outline::Build(int imageWidth, int imageHeight, OutlineKind kind, float area, const std::vector<OutlineVertex>& vertices, float normalOffset)
{
    m_ImageWidth = imageWidth;
    m_ImageHeight = imageHeight;
    m_Kind = kind;
    m_Area = area;
    m_Vertices = vertices;
    m_Dirty.clear();
    SimplifyPixelContour(normalOffset);
    // Bounds come from the offset contour before Simplify pushes vertices outward; ClipToBounds
    // later cuts back to this box.
    UpdateBounds();
    // Kept so that Simplify can run again with another detail without building up loss.
    m_BaseVertices = m_Vertices;
}

void Outline::SimplifyPixelContour(float offset)
{
    const int n = int(m_Vertices.size());
    if (n < 3)
        return;

    // Split the contour into runs whose steps keep within one direction and its two
    // neighbours.
    std::vector<int> breaks{0};
    bool flags[8] = {};
    int flagCount = 0;
    int base = -1;
    for (int i = 0; i < n; ++i)
    {
        const OutlineVertex& cur = m_Vertices[i];
        const OutlineVertex& next = At(i + 1);
        if (cur.x == next.x && cur.y == next.y)
            continue;
        // The step is measured backwards. Directions are only compared with each other, so the
        // shared reversal changes nothing.
        int direction = DirectionIndex(Sign(cur.x - next.x), Sign(cur.y - next.y));
        if (!flags[direction])
        {
            flags[direction] = true;
            ++flagCount;
        }
        if (base < 0)
        {
            base = direction;
            continue;
        }
        // Steps right, up-right, right share one run. A following step up is two directions away
        // from the base and starts a new run, as does any third distinct direction.
        bool similar = direction == base || direction == (base + 1) % 8 || direction == (base + 7) % 8;
        if (!similar || flagCount > 2)
        {
            std::fill(flags, flags + 8, false);
            flagCount = 0;
            if (breaks.back() != i)
                breaks.push_back(i);
            // The next step sets the new base, not the one that caused the break.
            base = -1;
        }
    }

    std::vector<int> kept;
    for (size_t b = 0; b < breaks.size(); ++b)
    {
        int start = breaks[b];
        // The last run ends at index n, which wraps to vertex 0 and closes the loop. Each run
        // keeps its end but not its start, so shared vertices appear once.
        int end = b + 1 < breaks.size() ? breaks[b + 1] : breaks[0] + n;
        SimplifyRun(start, end, kept);
    }
    std::vector<OutlineVertex> simplified;
    simplified.reserve(kept.size());
    for (int index : kept)
        simplified.push_back(At(index));
    m_Vertices = std::move(simplified);

    const int count = int(m_Vertices.size());
    if (count == 0)
        return;
    // All normals must be ready before any vertex moves, since each depends on its neighbours'
    // positions.
    for (int i = 0; i < count; ++i)
        ComputeNormal(i);
    for (OutlineVertex& v : m_Vertices)
    {
        v.x += offset * v.normalX;
        v.y += offset * v.normalY;
    }
}

// Douglas-Peucker split between two kept end points, with a tolerance of half a grid
// step measured along the run; appends the kept indices after start, up to end.
// Iterative, so that long runs cannot exhaust the stack.
void Outline::SimplifyRun(int start, int end, std::vector<int>& kept) const
{
    auto vertex = [&](int i) -> const OutlineVertex& { return m_Vertices[Wrap(i)]; };
    std::vector<int> pending{end};
    int s = start;
    while (!pending.empty())
    {
        // The top of the stack is the nearest open end point. When its segment is accepted, that
        // end becomes the next start, so indices are kept in contour order.
        int e = pending.back();
        bool done = e == s || e == s + 1;
        int farthest = -1;
        if (!done)
        {
            const OutlineVertex& vs = vertex(s);
            const OutlineVertex& ve = vertex(e);
            float dy = vs.y - ve.y, dx = ve.x - vs.x;
            float largest = -1.0f;
            for (int i = s + 1; i <= e; ++i)
            {
                const OutlineVertex& p = vertex(i);
                float deviation = std::fabs(dy * (p.x - vs.x) + dx * (p.y - vs.y));
                if (deviation > largest)
                {
                    largest = deviation;
                    farthest = i;
                }
            }
            // The deviation is a cross product, scaled by the chord length, so the limit scales as
            // well. For (0,0), (1,0), (2,1), (3,1), (4,1) the largest is 2 and the limit is 4 *
            // 0.5 = 2, so only the end is kept.
            done = largest <= std::max(std::fabs(dy), std::fabs(dx)) * 0.5f;
        }
        if (done)
        {
            kept.push_back(Wrap(e));
            s = e;
            pending.pop_back();
        }
        else
        {
            pending.push_back(farthest);
        }
    }
}

// Adds the unit normals of the two edges at the vertex and normalizes the sum. An edge of
// near-zero length contributes nothing.
void Outline::ComputeNormal(int i)
{
    const OutlineVertex& p = At(i - 1);
    const OutlineVertex& n = At(i + 1);
    OutlineVertex& c = At(i);
    float q1x = c.y - p.y, q1y = p.x - c.x;
    float l1 = std::sqrt((c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y));
    if (l1 > 1e-5f)
        q1x /= l1, q1y /= l1;
    else
        q1x = q1y = 0.0f;
    float q2x = n.y - c.y, q2y = c.x - n.x;
    float l2 = std::sqrt((n.x - c.x) * (n.x - c.x) + (n.y - c.y) * (n.y - c.y));
    if (l2 > 1e-5f)
        q2x /= l2, q2y /= l2;
    else
        q2x = q2y = 0.0f;
    float sx = q1x + q2x, sy = q1y + q2y;
    float l = std::sqrt(sx * sx + sy * sy);
    if (l > 1e-5f)
    {
        c.normalX = sx / l;
        c.normalY = sy / l;
    }
    else
    {
        // At a spike the two edge normals cancel out, and a zero normal keeps the vertex in place
        // when it is offset.
        c.normalX = c.normalY = 0.0f;
    }
}

// Twice the area of triangle p, c, n, negative for a left turn with y up: (0,0), (1,0), (1,1)
// gives -1. With the winding set by the tracer, positive means a dent in the opaque area.
static float TurnOf(const OutlineVertex& p, const OutlineVertex& c, const OutlineVertex& n)
{
    return (c.x - p.x) * (p.y - n.y) + (c.y - p.y) * (n.x - p.x);
}

void Outline::ComputeConvexity(int i)
{
    const OutlineVertex& p = At(i - 1);
    const OutlineVertex& n = At(i + 1);
    OutlineVertex& c = At(i);
    float k = TurnOf(p, c, n);
    // When the three points are in line, the direction from p to n decides, so every vertex gets a
    // definite class.
    bool dent = k > 0.0f || (k == 0.0f && p.y - n.y < 0.0f) || (k == 0.0f && p.y == n.y && n.x - p.x < 0.0f);
    c.convexity = dent ? 1 : -1;
}

// Dropping a dent joins its neighbours directly and only adds the triangle to the covered area, so
// nothing has to move and the cost is twice that area.
void Outline::ComputeDentCost(int i)
{
    OutlineVertex& c = At(i);
    float k = TurnOf(At(i - 1), c, At(i + 1));
    c.cost = IsNonNegative(k) ? k : -1.0f;
    c.moveDistance = 0.0f;
}

// Cutting off a corner would uncover pixels, so both neighbours slide outward along their normals
// by one distance t until the new edge passes through the corner. Reads the neighbours' normals,
// which must be current. The cost stays -1, meaning not removable, unless a valid t is found.
void Outline::ComputeCornerCost(int i)
{
    const OutlineVertex P = At(i - 1), N = At(i + 1), PP = At(i - 2), NN = At(i + 2);
    OutlineVertex& C = At(i);
    C.cost = -1.0f;
    C.moveDistance = 0.0f;

    float q = P.normalX * N.normalX + P.normalY * N.normalY;
    // Neighbour normals at a right angle or wider, or practically parallel, leave the corner in
    // place.
    if (q < 0.0f || WithinUlps(q, 0.0f, 10) || WithinUlps(q, 1.0f, 10))
        return;
    // F * t * t - G * t + H = 0 states that the corner lies in line with both moved neighbours.
    float F = P.normalY * N.normalX - N.normalY * P.normalX;
    float G = P.normalY * (P.x - N.x) - (P.y - N.y) * P.normalX + (N.normalX - P.normalX) * (C.y - P.y) - (N.normalY - P.normalY) * (C.x - P.x);
    float H = (P.x - N.x) * (C.y - P.y) - (P.y - N.y) * (C.x - P.x);
    float t;
    // With F near zero the equation is linear and t = H / G; dividing by F below would blow up.
    if (std::fabs(F) < 1e-5f)
    {
        if (std::fabs(G) <= 1e-5f)
            return;
        t = H / G;
    }
    else
    {
        float discriminant = G * G - 4.0f * F * H;
        if (discriminant < 0.0f)
            return;
        float root = std::sqrt(discriminant);
        float r1 = (G + root) * 0.5f / F, r2 = (G - root) * 0.5f / F;
        // Takes the smallest outward move when both roots are positive, otherwise the larger root,
        // which may still be negative and is rejected below.
        t = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!IsNonNegative(t))
        return;

    float px = P.x + t * P.normalX, py = P.y + t * P.normalY;
    float nx = N.x + t * N.normalX, ny = N.y + t * N.normalY;
    // Twice the summed areas of four triangles between the old and the new outline, the same scale
    // as the dent cost, so both kinds compete fairly.
    C.cost = (N.y - C.y) * (nx - C.x) - (C.x - N.x) * (C.y - ny) + (C.x - px) * (P.y - py) - (px - P.x) * (py - C.y) +
             (px - PP.x) * (P.y - PP.y) - (PP.x - P.x) * (PP.y - py) + (N.y - ny) * (NN.x - nx) - (nx - N.x) * (ny - NN.y);
    C.moveDistance = t;
}

int Outline::FindCheapestVertex() const
{
    int best = -1;
    float bestCost = 0.0f;
    for (int i = 0; i < int(m_Vertices.size()); ++i)
    {
        const OutlineVertex& v = m_Vertices[i];
        // Written as a negation so that a NaN cost is skipped along with the -1 marker.
        if (!(v.cost >= 0.0f))
            continue;
        // The accumulated part makes vertices next to earlier removals dearer, which spreads the
        // loss around the outline.
        float total = v.cost + v.accumulatedCost;
        if (best < 0 || total < bestCost)
        {
            best = i;
            bestCost = total;
        }
    }
    return best;
}

bool Outline::SegmentCrossesOutline(float ax, float ay, float bx, float by, int removedVertex) const
{
    const int n = int(m_Vertices.size());
    for (int i = 0; i < n; ++i)
    {
        // The two edges at the vertex being removed go away with it; the new segments
        // pass through it by construction.
        if (i == removedVertex || (i + 1) % n == removedVertex)
            continue;
        const OutlineVertex& S = m_Vertices[i];
        const OutlineVertex& T = m_Vertices[(i + 1) % n];
        // Neighbouring edges meet the new segment at an end point, and without this test they
        // would count as crossings.
        bool sharesEnd = (ax == S.x && ay == S.y) || (T.x == bx && T.y == by) || (S.x == bx && S.y == by) || (ax == T.x && ay == T.y);
        if (sharesEnd)
            continue;
        float f = (T.y - S.y) * (bx - ax) - (T.x - S.x) * (by - ay);
        if (std::fabs(f) < 1e-5f)
            continue;
        float uNumerator = (T.x - S.x) * (ay - S.y) - (T.y - S.y) * (ax - S.x);
        float wNumerator = (ay - S.y) * (bx - ax) - (ax - S.x) * (by - ay);
        double u = double(uNumerator) / double(f);
        double w = double(wNumerator) / double(f);
        // The range includes both ends, so merely touching another edge blocks the removal.
        if (u >= 0.0 && u <= 1.0 && w >= 0.0 && w <= 1.0)
            return true;
    }
    return false;
}

bool Outline::RemoveCheapestVertex()
{
    const int n = int(m_Vertices.size());
    // Five vertices keep the removed one and two neighbours on each side distinct, so an outline
    // never drops below four.
    if (n < 5)
        return false;
    // Each failed attempt marks one vertex as not removable, so after at most n failures the
    // search finds none and returns.
    for (int attempt = 0; attempt <= n; ++attempt)
    {
        int d = FindCheapestVertex();
        if (d < 0)
            return false;
        OutlineVertex& vertex = m_Vertices[d];
        OutlineVertex& P = At(d - 1);
        OutlineVertex& N = At(d + 1);
        std::vector<int> dirty;
        if (vertex.convexity < 1)
        {
            const OutlineVertex& PP = At(d - 2);
            const OutlineVertex& NN = At(d + 2);
            float px = P.x + vertex.moveDistance * P.normalX, py = P.y + vertex.moveDistance * P.normalY;
            float nx = N.x + vertex.moveDistance * N.normalX, ny = N.y + vertex.moveDistance * N.normalY;
            // Tests all three changed edges while the neighbours are still at their old positions;
            // they move only once every test has passed.
            if (SegmentCrossesOutline(PP.x, PP.y, px, py, d) || SegmentCrossesOutline(px, py, nx, ny, d) || SegmentCrossesOutline(nx, ny, NN.x, NN.y, d))
            {
                // The mark stays until the vertex is next to a removal and has its cost computed
                // again.
                vertex.cost = -1.0f;
                continue;
            }
            P.x = px, P.y = py;
            N.x = nx, N.y = ny;
            P.accumulatedCost += vertex.cost;
            N.accumulatedCost += vertex.cost;
            // Both neighbours moved, which also turns the outer edges of the vertices two away. In
            // the dent case nothing moves, so two entries are enough.
            dirty = {Wrap(d - 2), Wrap(d - 1), Wrap(d + 1), Wrap(d + 2)};
        }
        else
        {
            if (SegmentCrossesOutline(P.x, P.y, N.x, N.y, d))
            {
                vertex.cost = -1.0f;
                continue;
            }
            P.accumulatedCost += vertex.cost;
            N.accumulatedCost += vertex.cost;
            dirty = {Wrap(d - 1), Wrap(d + 1)};
        }
        // The references above are invalid from here on.
        m_Vertices.erase(m_Vertices.begin() + d);
        for (int index : dirty)
        {
            if (index == d)
                continue;
            // Indices behind the erased vertex shift down by one: with 6 vertices and d = 0, the
            // list 4, 5, 1, 2 becomes 3, 4, 0, 1.
            m_Dirty.push_back(index > d ? index - 1 : index);
        }
        return true;
    }
    return false;
}

// Repeatedly removes the cheapest vertex, recomputing only the vertices marked dirty by the last
// removal. Stops early when no vertex can go without a crossing.
void Outline::Simplify(float detail)
{
    m_Vertices = m_BaseVertices;
    const int n = int(m_Vertices.size());
    if (n > 4)
    {
        // 40 vertices at detail 0.5 give a target of 20, while 6 vertices give 3, which is raised
        // to 5.
        int target = std::max(5, int(std::floor(std::min(detail, 1.0f) * float(n))));
        m_Dirty.clear();
        for (int i = 0; i < n; ++i)
            m_Dirty.push_back(i);
        for (;;)
        {
            int count = int(m_Vertices.size());
            for (int i : m_Dirty)
            {
                ComputeNormal(i);
                ComputeConvexity(i);
            }
            // Needs a loop of its own: corner costs read neighbours' normals, so all dirty normals
            // must be refreshed first.
            for (int i : m_Dirty)
            {
                if (At(i).convexity < 1)
                    ComputeCornerCost(i);
                else
                    ComputeDentCost(i);
            }
            m_Dirty.clear();
            if (!RemoveCheapestVertex() || count <= target)
                break;
        }
        m_Dirty.clear();
    }
    if (m_Kind == kOutlineOuter)
        ClipToBounds();
}

void Outline::UpdateBounds()
{
    if (m_Vertices.empty())
    {
        m_MinX = m_MinY = m_MaxX = m_MaxY = 0.0f;
        return;
    }
    float minX = m_Vertices[0].x, maxX = minX, minY = m_Vertices[0].y, maxY = minY;
    for (const OutlineVertex& v : m_Vertices)
    {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const float width = float(m_ImageWidth), height = float(m_ImageHeight);
    // The offset can push the contour outside the image, so the box is limited to the image
    // rectangle.
    m_MinX = std::clamp(minX, 0.0f, width);
    m_MaxX = std::clamp(maxX, 0.0f, width);
    m_MinY = std::clamp(minY, 0.0f, height);
    m_MaxY = std::clamp(maxY, 0.0f, height);
}

// Cuts the loop against the four sides of the box in turn, each pass working on the previous
// result. The output vertices carry only positions, and a loop wholly outside one side becomes
// empty.
void Outline::ClipToBounds()
{
    struct Bound
    {
        bool onX;
        bool keepAbove;
        float value;
    };
    const Bound bounds[4] = {{true, true, m_MinX}, {true, false, m_MaxX}, {false, true, m_MinY}, {false, false, m_MaxY}};
    for (const Bound& bound : bounds)
    {
        auto inside = [&](const OutlineVertex& v) {
            float c = bound.onX ? v.x : v.y;
            return bound.keepAbove ? c >= bound.value : c <= bound.value;
        };
        // The crossing lies on the line through the inside point (x1, y1) and the outside
        // one (x2, y2).
        auto crossing = [&](const OutlineVertex& in, const OutlineVertex& out) {
            double x1 = in.x, y1 = in.y, x2 = out.x, y2 = out.y;
            // For an x bound the two x values differ, as one point is inside and the other is not,
            // so the slope is finite. For a y bound the edge can be vertical, which is handled
            // separately below.
            double slope = (y2 - y1) / (x2 - x1);
            double intercept = y1 - x1 * slope;
            OutlineVertex v;
            if (bound.onX)
            {
                v.x = bound.value;
                v.y = float(intercept + slope * bound.value);
            }
            else if (std::isinf(slope) || std::isnan(slope))
            {
                v.x = in.x;
                v.y = bound.value;
            }
            else
            {
                v.x = float((bound.value - intercept) / slope);
                v.y = bound.value;
            }
            return v;
        };
        std::vector<OutlineVertex> clipped;
        const size_t n = m_Vertices.size();
        for (size_t i = 0; i < n; ++i)
        {
            const OutlineVertex& cur = m_Vertices[i];
            const OutlineVertex& next = m_Vertices[(i + 1) % n];
            bool curIn = inside(cur), nextIn = inside(next);
            // Each edge emits its end point rather than its start, so vertices are neither lost
            // nor doubled. An edge going out emits just the crossing, an edge coming in the
            // crossing and then its end.
            if (curIn && nextIn)
            {
                OutlineVertex v;
                v.x = next.x, v.y = next.y;
                clipped.push_back(v);
            }
            else if (curIn)
            {
                clipped.push_back(crossing(cur, next));
            }
            else if (nextIn)
            {
                clipped.push_back(crossing(next, cur));
                OutlineVertex v;
                v.x = next.x, v.y = next.y;
                clipped.push_back(v);
            }
        }
        m_Vertices = std::move(clipped);
    }
}

// ---- Collinear points ----

static bool IsNearSegment(const OutlineVertex& p, const OutlineVertex& a, const OutlineVertex& b)
{
    float abx = b.x - a.x, aby = b.y - a.y;
    float lengthSquared = abx * abx + aby * aby;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSquared : 0.0f;
    float qx, qy;
    // Clamping to the ends keeps spikes: with a = (0,0), b = (2,0) and p = (5,0), t is 2.5 and the
    // distance is 3, so p does not count as near. If a equals b, t is 0 and the distance to a is
    // used.
    if (t <= 0.0f)
        qx = a.x, qy = a.y;
    else if (t >= 1.0f)
        qx = b.x, qy = b.y;
    else
        qx = a.x + abx * t, qy = a.y + aby * t;
    float dx = p.x - qx, dy = p.y - qy;
    return std::sqrt(dx * dx + dy * dy) <= 1e-4f;
}

void RemoveCollinearPoints(std::vector<OutlineVertex>& v)
{
    // Written as i + 2 < size because size - 2 would wrap around for short lists.
    for (size_t i = 0; i + 2 < v.size(); ++i)
    {
        // Stays at i after an erase, so a whole row of collinear points collapses before moving
        // on.
        while (i + 2 < v.size() && IsNearSegment(v[i + 1], v[i], v[i + 2]))
            v.erase(v.begin() + i + 1);
    }
    // The loop above never tests the first and last points, whose neighbours lie across the seam.
    // The size checks leave at least two points.
    if (v.size() >= 3 && IsNearSegment(v[0], v.back(), v[1]))
        v.erase(v.begin());
    if (v.size() >= 3 && IsNearSegment(v.back(), v[v.size() - 2], v[0]))
        v.pop_back();
}

// Works on a local copy, so the outline keeps its own points. The index is not checked and must be
// below outlines.size().
std::vector<OutlineVertex> CopyOutlineWithoutCollinearPoints(const std::vector<Outline>& outlines, size_t index)
{
    std::vector<OutlineVertex> vertices = outlines[index].GetVertices();
    RemoveCollinearPoints(vertices);
    return vertices;
}
