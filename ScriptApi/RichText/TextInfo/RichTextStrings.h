#pragma once
// The rich-text package's small string operations: the name hash its assets, styles and
// sprites are found by, case folding through two lookup tables, hexadecimal digits and
// surrogate tests. RichTextParsingUtilities and RichTextUtilities
// carry the same hash and folds; the folded-name hash and the case-insensitive hash are
// each only on one of them.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Camera;
class RectTransform;
class Transform;
} // namespace NuvroEngine

namespace RichText
{
class RichTextBase;

// A segment, for the segment and plane intersection.
struct RichLineSegment
{
    NuvroEngine::Vector3 point1;
    NuvroEngine::Vector3 point2;
};

// The two case tables: the code unit at position n is the fold of code point n. Table B
// folds to upper case (the case the text buffer's tag literals are written in), table A
// to lower case. Code points at or past a table's length fold to themselves.
int32_t CaseTableLength();
char16_t CaseTableA(int32_t index);
char16_t CaseTableB(int32_t index);

class RichTextParsingUtilities : public ScriptRuntime::Object
{
public:
    // The shared instance of this run of the runtime, made on first use.
    static ScriptRuntime::Ref<RichTextParsingUtilities> instance();
    static void ResetStatics();

    // h = (h * 33) xor unit from h = 0, over the UTF-16 units, in 32-bit wrapping arithmetic.
    static int32_t ComputeNameHash(const ScriptRuntime::Ref<System::String>& text);
    // The name hash of the text folded through table B: the same for any letter case.
    static int32_t GetHashCode(const ScriptRuntime::Ref<System::String>& text);
    static int32_t MapCaseA(int32_t c);
    static int32_t MapCaseB(int32_t c);
    static uint32_t MapCaseA(uint32_t c);
    static uint32_t MapCaseB(uint32_t c);
    // 0-9 and A-F / a-f as their values; any other character reads as 15.
    static int32_t HexToInt(char16_t c);
    // The digits of the text as one hexadecimal number, in 32-bit wrapping arithmetic.
    static int32_t StringHexToInt(const ScriptRuntime::Ref<System::String>& text);
    static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
};

class RichTextUtilities : public ScriptRuntime::Object
{
public:
    static int32_t ComputeNameHash(const ScriptRuntime::Ref<System::String>& text) { return RichTextParsingUtilities::ComputeNameHash(text); }
    // h = (h * 33) xor (unit folded through table A) from h = 5381.
    static uint32_t ComputeFoldedNameHash(const ScriptRuntime::Ref<System::String>& text);
    static int32_t MapCaseA(int32_t c) { return RichTextParsingUtilities::MapCaseA(c); }
    static int32_t MapCaseB(int32_t c) { return RichTextParsingUtilities::MapCaseB(c); }
    static int32_t HexToInt(char16_t c) { return RichTextParsingUtilities::HexToInt(c); }
    static int32_t StringHexToInt(const ScriptRuntime::Ref<System::String>& text) { return RichTextParsingUtilities::StringHexToInt(text); }
    static bool IsHighSurrogate(char16_t c) { return RichTextParsingUtilities::IsHighSurrogate(c); }
    static bool IsLowSurrogate(char16_t c) { return RichTextParsingUtilities::IsLowSurrogate(c); }

    // Hit tests over a text's last layout. A screen position (x and y) meets the text's
    // plane through the camera's ray (a ray straight into the screen without a camera);
    // characters, words, lines and links are tested in world space. A position whose ray
    // misses the plane finds nothing: -1, or 0 for the queries that answer 0 on an empty
    // layout.
    static bool ScreenPointToRectPlane(NuvroEngine::Transform* transform, NuvroEngine::Vector2 screenPoint, NuvroEngine::Camera* camera,
                                       NuvroEngine::Vector3* worldPoint);
    static int32_t FindCharacterAtPoint(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera, bool visibleOnly);
    static int32_t FindClosestCharacter(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera, bool visibleOnly);
    // Never the line's last character unless the line has one or every earlier one is skipped.
    static int32_t FindClosestCharacterOnLine(RichTextBase* text, NuvroEngine::Vector3 position, int32_t line, NuvroEngine::Camera* camera, bool visibleOnly);
    static int32_t FindCaretIndexAtPoint(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera);
    // `side` is 1 before the character (its left half, or a line of one character), 2 after.
    static int32_t FindCaretIndexAtPoint(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera, int32_t* side);
    static int32_t FindLineAtPoint(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera);
    static int32_t FindClosestLine(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera);
    static int32_t FindWordAtPoint(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera);
    static int32_t FindClosestWord(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera);
    static int32_t FindLinkAtPoint(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera);
    static int32_t FindClosestLink(RichTextBase* text, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera);
    static bool IsPointOverRect(NuvroEngine::RectTransform* rectTransform, NuvroEngine::Vector3 position, NuvroEngine::Camera* camera);
    // Inside the rectangle a, b, c (bounds included); d is not used.
    static bool IsPointInQuad(NuvroEngine::Vector3 m, NuvroEngine::Vector3 a, NuvroEngine::Vector3 b, NuvroEngine::Vector3 c, NuvroEngine::Vector3 d);
    // The squared distance from the point to the segment a-b.
    static float DistanceToSegment(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b, NuvroEngine::Vector3 point);
    // A segment lying in the plane meets it, with the intersection left at zero.
    static bool IntersectLinePlane(RichLineSegment line, NuvroEngine::Vector3 point, NuvroEngine::Vector3 normal, NuvroEngine::Vector3* intersection);
};

// Numbers of the package's layout: the tolerance comparison and the extents bounds start from.
class RichMath : public ScriptRuntime::Object
{
public:
    // True exactly when b - 0.0001 < a < b + 0.0001, in single precision.
    static bool Approximately(float a, float b);

    static NuvroEngine::Vector2 s_extentMax;
    static NuvroEngine::Vector2 s_extentMin;
};
} // namespace RichText
