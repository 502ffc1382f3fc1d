#pragma once
// TrailRenderer: a fading ribbon behind a moving transform. While the renderer is in the
// renderer scene every move of its transform far enough from the newest point records a
// time-stamped world-space point; points whose segment is older than the trail's time
// are dropped, both on moves and in every prepare call. Each frame the live points and
// the transform's position (the head) become a strip through the type's prepare callback
// (see LineRenderNodes.h). With autodestruct on, a trail that has held a point destroys
// its game object once its last point has expired during a prepare call in play mode.
//
// Stored form (class version 2): the renderer fields, then "m_Time" (float),
// "m_Parameters" (LineParameters), "m_MinVertexDistance" (float), "m_Autodestruct" and
// "m_Emitting" (bool). Points are not stored. Version 1 held "m_StartWidth",
// "m_EndWidth" and five colours "m_Colors" ("m_Color[0]".."m_Color[4]").

#include "Runtime/Graphics/LineRenderNodes.h"
#include "Runtime/Graphics/LineRendererAccess.h"
#include "Runtime/Graphics/TrailPoints.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

class TrailRenderer : public LineStripRenderer, public TrailRendererAccess
{
public:
    typedef LineStripRenderer Super;

    TrailRenderer(MemLabelId label, int creationMode);
    ~TrailRenderer() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    // Time 5, minimum vertex distance 0.1, default parameters, no points.
    void ResetToDefaults() override;
    // Entering the scene also makes the transform's moves record points; leaving stops it.
    void RegisterProbeAnchor() override;
    void UnregisterProbeAnchor() override;

    SharedLineParameters*& LineParametersSlot() override { return m_Parameters; }
    float GetTrailTime() const override { return m_Time; }
    void SetTrailTime(float seconds) override { m_Time = seconds; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool on) { m_Autodestruct = on; }
    bool GetEmitting() const { return m_Emitting; }
    void SetEmitting(bool on) { m_Emitting = on; }
    const TrailPointRing& GetPoints() const { return m_Points; }
    // Forgets every point.
    void Clear() { m_Points.Clear(); }

    // The transform moved (`recordPoint`: a change the add-point system hears) or its
    // bounds are due (`updateBounds`), with the transform's world matrix.
    void OnTransformChanged(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, AABB* sceneBounds, bool recordPoint,
                            bool updateBounds);
    // The type's prepare callback; `camera` is a RendererCallbackCameraData.
    static void PrepareGeometryJobs(void** renderers, size_t count, void* camera);

    // The add-point system's handle; -1 before the class initialises and after clean-up.
    static TransformChangeSystemHandle GetAddPointSystem();

private:
    void SetAddPointInterest(bool interested);

    TrailPointRing m_Points;
    SharedLineParameters* m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
    bool m_Emitting = true;
};

void RegisterTrailRendererClass();
