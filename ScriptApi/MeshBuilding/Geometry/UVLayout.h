#pragma once
// The layout of projected texture coordinates by a face's UV settings: fitted or
// stretched to the unit square or left at world scale, anchored at one of nine points,
// scaled and turned about their centre, flipped and swapped, then moved by the offset.
// Every operation works in place on the named entries of a mesh's whole UV array and
// allocates nothing (its one temporary lives in a static field).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
class UVLayout final : public ScriptRuntime::Object
{
public:
    using Vector2 = NuvroEngine::Vector2;
    using Vector3 = NuvroEngine::Vector3;

    // Projects the named positions into the named entries on the normal's axis, then
    // lays them out.
    static void ProjectFace(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, UVSettings& settings, Vector3 normal);
    // Writes settings.localPivot: the centre of the entries after scale, turn and flips.
    static void ApplySettings(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, UVSettings& settings);
    // To the origin, the longer side spanning 0..1 (the aspect kept); a patch of no
    // extent is only moved.
    static void FitToUnit(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes);
    // Each axis divided by its own extent, not moved; an axis of no extent is left alone.
    static void StretchToUnit(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes);
    // Moves the entries so that the anchor's point of their bounds lands on the matching
    // point of the unit square.
    static void ApplyAnchor(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, int32_t anchor);
    // Over the whole array: 0 largest u to 1, 1 smallest u to 0, 2 largest v to 1, 3 the
    // mean to (0.5, 0.5), 4 smallest v to 0; returns the array itself.
    static ArrayRef<Vector2> Justify(const ArrayRef<Vector2>& uvs, int32_t code);

    // The anchor shift of the last ApplyAnchor.
    static Vector2 s_AnchorShift;
};

// A 2D translation, turn (degrees) and scale; only the translation moves a point.
class UVTransform final : public ScriptRuntime::Object
{
public:
    void ctor(NuvroEngine::Vector2 newTranslation, float newRotation, NuvroEngine::Vector2 newScale)
    {
        translation = newTranslation;
        rotation = newRotation;
        scale = newScale;
    }
    NuvroEngine::Vector2 TransformPoint(NuvroEngine::Vector2 point) const { return point + translation; }
    ScriptRuntime::Ref<System::String> ToString() const;

    NuvroEngine::Vector2 translation;
    float rotation;
    NuvroEngine::Vector2 scale;
};
} // namespace Nuvro::MeshBuilding
