#pragma once
// LineRenderer: draws a polyline through its positions (world-space points, or points in
// its transform's space), optionally closed into a loop, shaped by its line parameters.
// Positions and parameters are reference counted records shared with the geometry jobs
// of the frame; every write first makes the record the renderer's own. Its bounds follow
// its transform through the renderer type dispatch; its strip is built per camera by the
// type's prepare callback (see LineRenderNodes.h).
//
// Stored form (class version 1): the renderer fields, then "m_Positions" (a vector of
// Vector3f), "m_Parameters" (LineParameters), "m_UseWorldSpace" and "m_Loop" (bool);
// "m_UseWorldSpace" was once named "m_WorldSpace".

#include "Runtime/Graphics/LineGeometry.h"
#include "Runtime/Graphics/LineRenderNodes.h"
#include "Runtime/Graphics/LineRendererAccess.h"

class LineRenderer : public LineStripRenderer, public LineRendererAccess
{
public:
    typedef LineStripRenderer Super;

    LineRenderer(MemLabelId label, int creationMode);
    ~LineRenderer() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // The bounds are recomputed at the next transform update, with the loaded points.
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    // World space, open, a segment from (0, 0, 0) to (0, 0, 1), default parameters.
    void ResetToDefaults() override;

    SharedLineParameters*& LineParametersSlot() override { return m_Parameters; }
    SharedLinePositions* GetSharedPositions() const { return m_Positions; }

    size_t GetPositionCount() const { return m_Positions->positions.size(); }
    const Vector3f* GetPositions() const { return m_Positions->positions.data(); }
    void SetPositions(const Vector3f* positions, size_t count);
    // New points are (0, 0, 0).
    void SetPositionCount(size_t count);
    // False for an index out of range.
    bool SetPosition(size_t index, const Vector3f& position);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    // A change of the width multiplier changes the bounds.
    void SetWidthMultiplier(float width);

    // The transform update: the point box in the points' space and the other space's box
    // through the world matrix or its inverse.
    void UpdateBounds(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, AABB* sceneBounds);

    // The type's prepare callback: one strip job per renderer with at least two points,
    // all in one transient vertex buffer. `camera` is a RendererCallbackCameraData.
    static void PrepareGeometryJobs(void** renderers, size_t count, void* camera);

private:
    bool m_UseWorldSpace = false;
    bool m_Loop = false;
    SharedLineParameters* m_Parameters;
    SharedLinePositions* m_Positions;
};

void RegisterLineRendererClass();
