#pragma once
// Mesh modifiers that edit a graphic's built mesh before it is drawn: the base that
// finds the graphic on its object, the drop shadow, the outline (a shadow drawn four
// times, once per diagonal) and the effect that copies each position into the second
// texture channel.

#include <cstdint>

#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/VertexHelper.h"

namespace NuvroEngine::UI
{
class BaseMeshEffect : public UIBehaviour
{
public:
    // The graphic on the same game object, looked up once.
    Graphic* graphic();
    virtual void ModifyMesh(VertexHelper* vh) { (void)vh; }
    // The withdrawn form (script name ModifyMesh too): the mesh edited through a builder
    // made of it and written back; the builder is disposed however the edit ends.
    virtual void ModifyMeshOfMesh(NuvroEngine::Mesh* mesh);

    // Switching the effect on or off, or animating it, rebuilds the graphic's mesh with
    // or without it.
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { MarkGraphicVerticesDirty(); }

    Ref<Graphic> m_Graphic;

protected:
    void MarkGraphicVerticesDirty();
};

class Shadow : public BaseMeshEffect
{
public:
    static constexpr float kMaxEffectDistance = 600.0f;

    void ctor();
    Color effectColor() const { return m_EffectColor; }
    void set_effectColor(Color value);
    // Each axis clamped to 600 either way.
    Vector2 effectDistance() const { return m_EffectDistance; }
    void set_effectDistance(Vector2 value);
    bool useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    // The records of [start, end) become copies moved by (x, y) in the colour, and the
    // unmoved records are appended after the list, so they draw on top.
    void ApplyShadowZeroAlloc(Ref<VertexHelper::List<UIVertex>> verts, Color32 color, int32_t start, int32_t end, float x, float y);
    void ApplyShadow(Ref<VertexHelper::List<UIVertex>> verts, Color32 color, int32_t start, int32_t end, float x, float y)
    {
        ApplyShadowZeroAlloc(std::move(verts), color, start, end, x, y);
    }
    void ModifyMesh(VertexHelper* vh) override;

    Color m_EffectColor;
    Vector2 m_EffectDistance;
    bool m_UseGraphicAlpha = true;
};

class Outline : public Shadow
{
public:
    void ModifyMesh(VertexHelper* vh) override;
};

class PositionAsUV1 : public BaseMeshEffect
{
public:
    void ModifyMesh(VertexHelper* vh) override;
};
} // namespace NuvroEngine::UI
