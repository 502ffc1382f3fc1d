// Hit tests over a text's last layout: the character, word, line or link under a screen
// position, or nearest to it. Character quads are built from the bottom-left and top-right
// corners (the derived corners at z 0) and taken to world space by the text's transform,
// whose local-to-world matrix each query reads once.

#include <algorithm>
#include <cmath>
#include <limits>

#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Plane.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
using NuvroEngine::Vector3;

// Start value for nearest searches, since a finite distance is always below it; with its sign
// flipped it also starts the search for a maximum.
constexpr float kFar = std::numeric_limits<float>::infinity();
constexpr int32_t kPageMode = 5;

// Enough for comparing distances, and it spares the square root.
float SquaredLength(Vector3 v) { return Vector3::Dot(v, v); }

// Corners go around the outline, so neighbouring members share an edge; the distance and
// containment tests rely on that order.
struct WorldQuad
{
    Vector3 bl, tl, tr, br;
};

// The text's local-to-world matrix, read once per query rather than asked of the
// transform for every corner of every character.
struct TextToWorld
{
    NuvroEngine::Matrix4x4 matrix;
    // The matrix's own point product, in its order of operations, inline.
    Vector3 TransformPoint(Vector3 point) const
    {
        // Elements are stored column by column, with the translation in 12 to 14: an identity
        // matrix with e[12] = 5 takes x = 1 to 6. The bottom row is not read, so no perspective
        // divide takes place.
        const float* e = matrix.e;
        return Vector3{((e[0] * point.x + e[4] * point.y) + e[8] * point.z) + e[12], ((e[1] * point.x + e[5] * point.y) + e[9] * point.z) + e[13],
                       ((e[2] * point.x + e[6] * point.y) + e[10] * point.z) + e[14]};
    }
};

WorldQuad TransformQuad(const TextToWorld& t, float left, float bottom, float right, float top)
{
    return {t.TransformPoint(Vector3{left, bottom, 0.0f}), t.TransformPoint(Vector3{left, top, 0.0f}), t.TransformPoint(Vector3{right, top, 0.0f}),
            t.TransformPoint(Vector3{right, bottom, 0.0f})};
}

bool Inside(const WorldQuad& q, Vector3 p) { return RichTextUtilities::IsPointInQuad(p, q.bl, q.tl, q.tr, q.br); }

// The smallest squared distance to the four edges. A point inside gets its distance to the nearest
// edge and not zero, which is why callers test containment first.
float DistanceToQuad(const WorldQuad& q, Vector3 p)
{
    const float a = RichTextUtilities::DistanceToSegment(q.bl, q.tl, p);
    const float b = RichTextUtilities::DistanceToSegment(q.tl, q.tr, p);
    const float c = RichTextUtilities::DistanceToSegment(q.tr, q.br, p);
    const float d = RichTextUtilities::DistanceToSegment(q.br, q.bl, p);
    return std::min(std::min(a, b), std::min(c, d));
}

// The text's local-to-world matrix and the position on its plane; false when the ray
// misses it.
bool WorldPosition(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera, TextToWorld& world, Vector3& point)
{
    // On a miss the matrix is left as it was and the point is the origin, so callers must leave on
    // false before using either.
    ScriptRuntime::Ref<NuvroEngine::Transform> transform = text->transform();
    if (!RichTextUtilities::ScreenPointToRectPlane(transform.Get(), NuvroEngine::Vector2{position.x, position.y}, camera, &point))
        return false;
    world.matrix = transform->localToWorldMatrix();
    return true;
}

const RichCharacterInfo& CharacterAt(RichTextBase* text, int32_t index) { return (*text->textInfo()->characterInfo)[index]; }

// Characters first .. last - 1 (or to the count): the first containing the point, else
// the nearest (ties keep the earlier one) when `closest`.
int32_t CharacterSearch(RichTextBase* text, const TextToWorld& t, Vector3 p, int32_t first, int32_t end, bool visibleOnly, bool closest, int32_t none)
{
    float best = kFar;
    // Remains the answer when the range is empty, when visibility filters out all of it, or when
    // nothing contains the point and `closest` is off.
    int32_t result = none;
    ScriptRuntime::Array<RichCharacterInfo>& records = *text->textInfo()->characterInfo;
    // Points straight into the array, which must not be replaced or resized during the loop.
    const RichCharacterInfo* characters = records.begin();
    // Both ends are clamped to the array, so a count larger than its length cannot lead past the
    // last record.
    end = std::min(end, records.Length());
    for (int32_t i = std::max(first, 0); i < end; ++i)
    {
        const RichCharacterInfo& c = characters[i];
        if (visibleOnly && !c.isVisible)
            continue;
        // The containment test reads three corners; the distance also the fourth.
        WorldQuad quad{};
        // The fourth corner is left for the distance branch; the containment test below ignores
        // its last argument, so bl merely fills the place.
        quad.bl = t.TransformPoint(c.bottomLeft);
        quad.tl = t.TransformPoint(Vector3{c.bottomLeft.x, c.topRight.y, 0.0f});
        quad.tr = t.TransformPoint(c.topRight);
        if (RichTextUtilities::IsPointInQuad(p, quad.bl, quad.tl, quad.tr, quad.bl))
            return i;
        if (closest)
        {
            quad.br = t.TransformPoint(Vector3{c.topRight.x, c.bottomLeft.y, 0.0f});
            const float d = DistanceToQuad(quad, p);
            // With squared distances 4, 1 and 1 the second character wins. A later character that
            // contains the point still overrides it through the early return.
            if (best > d)
            {
                best = d;
                result = i;
            }
        }
    }
    return result;
}

// Which part of a character's width the point lies at, from its left edge.
float ShareAcross(const TextToWorld& t, const RichCharacterInfo& c, Vector3 p)
{
    // Measured along world x only: with edges at 10 and 14, a point at 11 gives 0.25. A point
    // beside the character falls outside 0 to 1, for example -0.5 at 8.
    const Vector3 bl = t.TransformPoint(c.bottomLeft);
    const Vector3 tr = t.TransformPoint(c.topRight);
    return (p.x - bl.x) / (tr.x - bl.x);
}

// The boxes of a run of characters, one per line it spans. Word boxes (`links` false)
// open at a visible character and take the run's extremes (or, for `closest`, the
// heights of the opening and closing characters); link boxes test no visibility, skip
// characters of other pages in page mode and take the opening and closing characters'
// heights. Calls `box` with each box; a true answer ends the walk with true.
template<typename Box>
bool WalkRunBoxes(RichTextBase* text, const TextToWorld& t, int32_t first, int32_t count, bool links, bool edgeHeights, Box&& box)
{
    // State of the box being built; it starts afresh after each box that is handed over.
    bool open = false;
    float left = 0.0f, leftAscender = 0.0f, leftDescender = 0.0f;
    float maxAscender = -kFar, minDescender = kFar;
    const RichCharacterInfo* characters = text->textInfo()->characterInfo->begin();
    const int32_t characterCount = text->textInfo()->characterInfo->Length();
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t index = first + k;
        if (index < 0 || index >= characterCount)
            break;
        const RichCharacterInfo& c = characters[index];
        // Page numbers in the records count from 0 and the displayed page from 1, so page 0 is
        // kept when the display asks for 1.
        if (links && text->overflowMode() == kPageMode && c.pageNumber + 1 != text->pageToDisplay())
            continue;
        // Taken before the visibility check, so an invisible character ahead of the opening one
        // still adds to the height of the box.
        maxAscender = std::max(maxAscender, c.ascender);
        minDescender = std::min(minDescender, c.descender);
        if (!open)
        {
            if (!links && !c.isVisible)
                continue;
            open = true;
            left = c.bottomLeft.x;
            leftAscender = c.ascender;
            leftDescender = c.descender;
        }
        // A box closes at the end of the run or where the next character is on another line. A run
        // of five from 10 with a line change after 12 gives two boxes, 10 to 12 and 13 to 14.
        const bool lastOfRun = k == count - 1;
        const bool lineEnds = !lastOfRun && index + 1 < characterCount && characters[index + 1].lineNumber != c.lineNumber;
        if (!lastOfRun && !lineEnds && count != 1)
            continue;
        WorldQuad quad{};
        // The left side has the opening character's height and the right side the closing one's,
        // so top and bottom slope when the two differ.
        if (edgeHeights)
        {
            quad.bl = t.TransformPoint(Vector3{left, leftDescender, 0.0f});
            quad.tl = t.TransformPoint(Vector3{left, leftAscender, 0.0f});
            quad.tr = t.TransformPoint(Vector3{c.topRight.x, c.ascender, 0.0f});
            quad.br = t.TransformPoint(Vector3{c.topRight.x, c.descender, 0.0f});
        }
        else
            quad = TransformQuad(t, left, minDescender, c.topRight.x, maxAscender);
        // The callback decides whether to go on: a hit test stops at the first box containing the
        // point, a nearest search continues after each miss.
        if (box(quad))
            return true;
        open = false;
        // Back to the infinities, so that the next line's box does not inherit this line's
        // heights.
        maxAscender = -kFar;
        minDescender = kFar;
        if (count == 1)
            break;
    }
    return false;
}
} // namespace

// Casts a ray through the screen point and meets it with the plane the transform lies in. The
// result is not limited to the rectangle, so a point far beside the text still succeeds. The
// output is zeroed first and stays so on a miss.
bool RichTextUtilities::ScreenPointToRectPlane(NuvroEngine::Transform* transform, NuvroEngine::Vector2 screenPoint, NuvroEngine::Camera* camera,
                                               NuvroEngine::Vector3* worldPoint)
{
    *worldPoint = Vector3{0.0f, 0.0f, 0.0f};
    const NuvroEngine::Ray ray = NuvroEngine::RectTransformUtility::ScreenPointToRay(camera, screenPoint);
    // The plane passes through the transform's position, and its normal is the local -z axis
    // turned by the world rotation.
    const NuvroEngine::Plane plane =
        NuvroEngine::Plane::New(NuvroEngine::Quaternion::op_Multiply(transform->rotation(), Vector3{0.0f, 0.0f, -1.0f}), transform->position());
    float distance = 0.0f;
    if (!plane.Raycast(ray, &distance))
        return false;
    *worldPoint = ray.GetPoint(distance);
    return true;
}

// Returns -1 both when the ray misses the plane and when no character contains the point.
int32_t RichTextUtilities::FindCharacterAtPoint(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera, bool visibleOnly)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return -1;
    return CharacterSearch(text, t, p, 0, text->textInfo()->characterCount, visibleOnly, false, -1);
}

// Returns 0 also when the ray misses or no character qualifies, so 0 does not prove that the first
// character is near.
int32_t RichTextUtilities::FindClosestCharacter(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera, bool visibleOnly)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return 0;
    return CharacterSearch(text, t, p, 0, text->textInfo()->characterCount, visibleOnly, true, 0);
}

// The line's last character is never measured; it is the fallback. For a line from 4 to 9,
// characters 4 to 8 are compared and 9 is returned if none qualifies. The line index must be
// valid, since its record is read before anything else.
int32_t RichTextUtilities::FindClosestCharacterOnLine(RichTextBase* text, Vector3 position, int32_t line, NuvroEngine::Camera* camera, bool visibleOnly)
{
    const RichLineInfo& record = (*text->textInfo()->lineInfo)[line];
    const int32_t first = record.firstCharacterIndex;
    const int32_t last = record.lastCharacterIndex;
    // With a single character there is nothing to choose from, so the ray is not cast.
    if (first >= last)
        return last;
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return last;
    return CharacterSearch(text, t, p, first, last, visibleOnly, true, last);
}

int32_t RichTextUtilities::FindCaretIndexAtPoint(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return 0;
    // Invisible characters take part, so the caret can also be placed next to a space.
    const int32_t i = CharacterSearch(text, t, p, 0, text->textInfo()->characterCount, false, true, 0);
    // The left half of a character puts the caret before it, the right half after it: a share of
    // 0.7 on character 3 gives 4.
    return ShareAcross(t, CharacterAt(text, i), p) < 0.5f ? i : i + 1;
}

// Picks the line first and then a character on that line, so a nearer character of a neighbouring
// line cannot win. The index stays that of the character, and the half is reported separately: 1
// for left, 2 for right. The early exits leave side at 1.
int32_t RichTextUtilities::FindCaretIndexAtPoint(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera, int32_t* side)
{
    TextToWorld t{};
    Vector3 p{};
    *side = 1;
    if (!WorldPosition(text, position, camera, t, p))
        return 0;
    const int32_t line = FindClosestLine(text, position, camera);
    if (line < 0)
        return 0;
    const int32_t i = FindClosestCharacterOnLine(text, position, line, camera, false);
    // A line of one character reports its left side wherever the point lies.
    if ((*text->textInfo()->lineInfo)[line].characterCount == 1)
        return i;
    *side = ShareAcross(t, CharacterAt(text, i), p) < 0.5f ? 1 : 2;
    return i;
}

// Compares heights only, so a point left or right of the text still finds the line. Both bounds
// are exclusive: a point exactly on an edge does not match.
int32_t RichTextUtilities::FindLineAtPoint(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return -1;
    const RichTextInfo& info = *text->textInfo();
    for (int32_t i = 0; i < info.lineCount; ++i)
    {
        const RichLineInfo& line = (*info.lineInfo)[i];
        const float top = t.TransformPoint(Vector3{0.0f, line.ascender, 0.0f}).y;
        const float bottom = t.TransformPoint(Vector3{0.0f, line.descender, 0.0f}).y;
        if (bottom < p.y && p.y < top)
            return i;
    }
    return -1;
}

// Returns -1 only when the ray misses or no line yields a distance.
int32_t RichTextUtilities::FindClosestLine(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return -1;
    const RichTextInfo& info = *text->textInfo();
    int32_t result = -1;
    float best = kFar;
    for (int32_t i = 0; i < info.lineCount; ++i)
    {
        const RichLineInfo& line = (*info.lineInfo)[i];
        const float top = t.TransformPoint(Vector3{0.0f, line.ascender, 0.0f}).y;
        const float bottom = t.TransformPoint(Vector3{0.0f, line.descender, 0.0f}).y;
        if (bottom < p.y && p.y < top)
            return i;
        // Distance to the nearer edge: with lines spanning 20 to 30 and 5 to 15, a point at 18 is
        // 2 from the first and 3 from the second, so the first is chosen.
        const float d = std::min(std::fabs(top - p.y), std::fabs(bottom - p.y));
        if (d < best)
        {
            best = d;
            result = i;
        }
    }
    return result;
}

int32_t RichTextUtilities::FindWordAtPoint(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return -1;
    const RichTextInfo& info = *text->textInfo();
    for (int32_t i = 0; i < info.wordCount; ++i)
    {
        const RichWordInfo& word = (*info.wordInfo)[i];
        // A word broken over several lines has a box on each, and a hit in one of them is enough.
        // The boxes use the extreme heights of their characters.
        if (WalkRunBoxes(text, t, word.firstCharacterIndex, word.characterCount, false, false, [&](const WorldQuad& q) { return Inside(q, p); }))
            return i;
    }
    return -1;
}

int32_t RichTextUtilities::FindClosestWord(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return 0;
    const RichTextInfo& info = *text->textInfo();
    int32_t result = 0;
    float best = kFar;
    for (int32_t i = 0; i < info.wordCount; ++i)
    {
        const RichWordInfo& word = (*info.wordInfo)[i];
        bool hit = false;
        // Edge heights are used here, unlike in FindWordAtPoint, so the two can judge the same
        // point differently near the top or bottom of a word.
        WalkRunBoxes(text, t, word.firstCharacterIndex, word.characterCount, false, true, [&](const WorldQuad& q) {
            // The assignment both marks the hit and returns true, which ends the walk.
            if (Inside(q, p))
                return hit = true;
            const float d = DistanceToQuad(q, p);
            if (d < best)
            {
                best = d;
                result = i;
            }
            return false;
        });
        // A containing box does not update result, so the index is returned directly.
        if (hit)
            return i;
    }
    return result;
}

int32_t RichTextUtilities::FindLinkAtPoint(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return -1;
    const RichTextInfo& info = *text->textInfo();
    for (int32_t i = 0; i < info.linkCount; ++i)
    {
        const RichLinkInfo& link = (*info.linkInfo)[i];
        // The second true selects edge heights, the same boxes as FindClosestLink, so both agree
        // on what lies inside a link.
        if (WalkRunBoxes(text, t, link.linkTextFirstCharacterIndex, link.linkTextLength, true, true, [&](const WorldQuad& q) { return Inside(q, p); }))
            return i;
    }
    return -1;
}

// Returns 0 also when the ray misses or the text has no links; check the link count before using
// the index.
int32_t RichTextUtilities::FindClosestLink(RichTextBase* text, Vector3 position, NuvroEngine::Camera* camera)
{
    TextToWorld t{};
    Vector3 p{};
    if (!WorldPosition(text, position, camera, t, p))
        return 0;
    const RichTextInfo& info = *text->textInfo();
    int32_t result = 0;
    float best = kFar;
    for (int32_t i = 0; i < info.linkCount; ++i)
    {
        const RichLinkInfo& link = (*info.linkInfo)[i];
        bool hit = false;
        WalkRunBoxes(text, t, link.linkTextFirstCharacterIndex, link.linkTextLength, true, true, [&](const WorldQuad& q) {
            if (Inside(q, p))
                return hit = true;
            const float d = DistanceToQuad(q, p);
            if (d < best)
            {
                best = d;
                result = i;
            }
            return false;
        });
        if (hit)
            return i;
    }
    return result;
}

bool RichTextUtilities::IsPointOverRect(NuvroEngine::RectTransform* rectTransform, Vector3 position, NuvroEngine::Camera* camera)
{
    Vector3 p{};
    ScreenPointToRectPlane(rectTransform, NuvroEngine::Vector2{position.x, position.y}, camera, &p);
    // The corners are passed on in array order, and the containment test needs the second to be
    // the neighbour of both the first and the third.
    ScriptRuntime::Ref<ScriptRuntime::Array<Vector3>> worldCorners = ScriptRuntime::NewArray<Vector3>(4);
    rectTransform->GetWorldCorners(worldCorners);
    return IsPointInQuad(p, (*worldCorners)[0], (*worldCorners)[1], (*worldCorners)[2], (*worldCorners)[3]);
}

// Projects the point onto the sides ab and bc and accepts it when both projections fall within
// them, borders included. With a (0,0), b (0,2), c (4,2), the point (1,1) gives 2 of 4 and 4 of 16
// and is inside; (5,1) gives 20 of 16 and is not. This presumes a right angle at b, and an offset
// along the normal goes unnoticed.
bool RichTextUtilities::IsPointInQuad(Vector3 m, Vector3 a, Vector3 b, Vector3 c, Vector3)
{
    const Vector3 ab = b - a;
    const Vector3 am = m - a;
    const Vector3 bc = c - b;
    const Vector3 bm = m - b;
    const float abam = Vector3::Dot(ab, am);
    const float bcbm = Vector3::Dot(bc, bm);
    return 0.0f <= abam && abam <= Vector3::Dot(ab, ab) && 0.0f <= bcbm && bcbm <= Vector3::Dot(bc, bc);
}

// Returns the squared distance. For a (0,0), b (4,0) and the point (1,3), c is -4 and neither end
// is nearest; removing the part along the segment leaves (0,-3), so the result is 9.
float RichTextUtilities::DistanceToSegment(Vector3 a, Vector3 b, Vector3 point)
{
    const Vector3 n = b - a;
    const Vector3 pa = a - point;
    const float c = Vector3::Dot(n, pa);
    // The point lies before a, so a is the nearest place on the segment.
    if (c > 0.0f)
        return SquaredLength(pa);
    const Vector3 bp = point - b;
    // The point lies beyond b, so b is the nearest.
    if (Vector3::Dot(n, bp) > 0.0f)
        return SquaredLength(bp);
    const Vector3 e = pa - n * (c / Vector3::Dot(n, n));
    return SquaredLength(e);
}

bool RichTextUtilities::IntersectLinePlane(RichLineSegment line, Vector3 point, Vector3 normal, Vector3* intersection)
{
    *intersection = Vector3{0.0f, 0.0f, 0.0f};
    const Vector3 u = line.point2 - line.point1;
    const Vector3 w = line.point1 - point;
    const float d = Vector3::Dot(normal, u);
    const float n = -Vector3::Dot(normal, w);
    // The segment runs parallel to the plane. It counts as meeting it only when it lies in it, and
    // the intersection then stays at zero because there is no single point.
    if (std::fabs(d) < NuvroEngine::Mathf::Epsilon)
        return n == 0.0f;
    // Share of the segment at which it meets the plane: from z = 1 to z = 5 with the plane at z =
    // 2, d is 4 and n is 1, so t is 0.25 and the point has z = 2.
    const float t = n / d;
    // Only the stretch between the two points counts, both ends included; a crossing on its
    // extension is a miss.
    if (t < 0.0f || t > 1.0f)
        return false;
    *intersection = line.point1 + u * t;
    return true;
}
} // namespace RichText
