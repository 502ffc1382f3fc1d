/*
 * Edits the vertices of a built UI mesh and asks for a rebuild when an effect or its settings
 * change. The shadow and the outline read the mesh as a triangle stream into a pooled list, grow
 * it through ApplyShadowZeroAlloc, then clear the builder, write the stream back and return the
 * list to the pool. The position effect rewrites vertices in place instead. Setters and enable
 * callbacks reach the graphic through MarkGraphicVerticesDirty, and the registrations at the end
 * expose the classes to scripts.
 */
#include "ScriptApi/UI/MeshEffects.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
namespace
{
// Vectors closer than 1e-5 count as equal, as the engine's vector equality has it.
bool NearlyEqual(Vector2 a, Vector2 b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    // Compares squared lengths, which avoids a square root; the constant is 1e-5 squared.
    return dx * dx + dy * dy < 9.99999944e-11f;
}
} // namespace

Graphic* BaseMeshEffect::graphic()
{
    // A failed lookup is not remembered, so the search repeats at each call until a graphic is
    // found.
    if (m_Graphic.Get() == nullptr)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic.Get();
}

void BaseMeshEffect::ModifyMeshOfMesh(NuvroEngine::Mesh* mesh)
{
    Ref<VertexHelper> builder = ScriptRuntime::New<VertexHelper>(mesh);
    struct DisposeOnExit
    {
        VertexHelper* builder;
        ~DisposeOnExit() { builder->Dispose(); }
    } disposeOnExit{builder.Get()};
    ModifyMesh(builder.Get());
    builder->FillMesh(mesh);
}

void BaseMeshEffect::OnEnable()
{
    UIBehaviour::OnEnable();
    MarkGraphicVerticesDirty();
}

void BaseMeshEffect::OnDisable()
{
    MarkGraphicVerticesDirty();
    UIBehaviour::OnDisable();
}

void BaseMeshEffect::MarkGraphicVerticesDirty()
{
    Graphic* target = graphic();
    // The engine's own test also rejects a graphic that has been destroyed while its pointer is
    // still held.
    if (NuvroEngine::Object::op_Implicit(target))
        target->FlagVerticesDirty();
}

void Shadow::ctor()
{
    m_EffectColor = Color{0, 0, 0, 0.5f};
    m_EffectDistance = Vector2{1, -1};
    m_UseGraphicAlpha = true;
}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    MarkGraphicVerticesDirty();
}

void Shadow::set_effectDistance(Vector2 value)
{
    value.x = std::clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
    value.y = std::clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
    // The comparison comes after the clamp: with 600 held, a request for 700 becomes 600 and
    // causes no rebuild.
    if (NearlyEqual(m_EffectDistance, value))
        return;
    m_EffectDistance = value;
    MarkGraphicVerticesDirty();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    MarkGraphicVerticesDirty();
}

void Shadow::ApplyShadowZeroAlloc(Ref<VertexHelper::List<UIVertex>> verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    int32_t needed = verts->Count() + end - start;
    // Reserves room for the end - start records about to be appended, so the loop does not
    // reallocate the list.
    if (verts->Capacity() < needed)
        verts->set_Capacity(needed);
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex vertex = (*verts)[i];
        // The unmoved copy is appended before the fields change, and slot i is overwritten last.
        // The slot therefore still holds the original alpha when it is read below: a shadow alpha
        // of 128 over a vertex alpha of 128 gives 128 * 128 / 255 = 64.
        verts->Add(vertex);
        vertex.position.x += x;
        vertex.position.y += y;
        Color32 shadowColor = color;
        if (m_UseGraphicAlpha)
            shadowColor.a = static_cast<uint8_t>(shadowColor.a * (*verts)[i].color.a / 255);
        vertex.color = shadowColor;
        (*verts)[i] = vertex;
    }
}

void Shadow::ModifyMesh(VertexHelper* vh)
{
    if (!IsActive())
        return;
    Ref<VertexHelper::List<UIVertex>> output = ListPool<UIVertex>::Get();
    vh->GetUIVertexStream(output);
    // The end is the count before the call, so the records appended during the loop are not
    // shadowed in turn.
    ApplyShadowZeroAlloc(output, Color32::op_Implicit(m_EffectColor), 0, output->Count(), m_EffectDistance.x, m_EffectDistance.y);
    vh->Clear();
    vh->AddTriangleStream(output);
    ListPool<UIVertex>::Release(output);
}

void Outline::ModifyMesh(VertexHelper* vh)
{
    if (!IsActive())
        return;
    Ref<VertexHelper::List<UIVertex>> verts = ListPool<UIVertex>::Get();
    vh->GetUIVertexStream(verts);
    int32_t count = verts->Count();
    // Four shadows and the original make five copies; reserving them at once saves growing the
    // list in each pass.
    if (verts->Capacity() < count * 5)
        verts->set_Capacity(count * 5);
    const float x = m_EffectDistance.x;
    const float y = m_EffectDistance.y;
    const float offsets[4][2] = {{x, y}, {x, -y}, {-x, y}, {-x, -y}};
    // Each pass leaves the unmoved records in the next block, which the following pass then works
    // on. With 6 vertices the passes cover 0 to 6, 6 to 12, 12 to 18 and 18 to 24, and the
    // originals end up in 24 to 30, after all the shadows.
    for (int32_t pass = 0; pass < 4; ++pass)
        ApplyShadowZeroAlloc(verts, Color32::op_Implicit(m_EffectColor), pass * count, (pass + 1) * count, offsets[pass][0], offsets[pass][1]);
    vh->Clear();
    vh->AddTriangleStream(verts);
    ListPool<UIVertex>::Release(verts);
}

void PositionAsUV1::ModifyMesh(VertexHelper* vh)
{
    UIVertex vertex{};
    for (int32_t i = 0; i < vh->currentVertCount(); ++i)
    {
        // Reads the whole vertex first, so writing it back changes nothing but uv1.
        vh->PopulateUIVertex(&vertex, i);
        vertex.uv1 = Vector2{vertex.position.x, vertex.position.y};
        vh->SetUIVertex(vertex, i);
    }
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::BaseMeshEffect;
using NuvroEngine::UI::Outline;
using NuvroEngine::UI::PositionAsUV1;
using NuvroEngine::UI::Shadow;
using NuvroEngine::UI::UIBehaviour;
NUVRO_SCRIPT_CLASS(BaseMeshEffect, UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "BaseMeshEffect")
{
    c.Field("m_Graphic", &BaseMeshEffect::m_Graphic, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ModifyMesh", &BaseMeshEffect::ModifyMesh).Virtual();
    // Registered under the same script name as the line above; the parameter type tells the two
    // apart.
    c.Method("ModifyMesh", &BaseMeshEffect::ModifyMeshOfMesh).Virtual();
    c.Method("OnEnable", &BaseMeshEffect::OnEnable).Virtual();
    c.Method("OnDisable", &BaseMeshEffect::OnDisable).Virtual();
    c.Method("OnDidApplyAnimationProperties", &BaseMeshEffect::OnDidApplyAnimationProperties).Virtual();
}
NUVRO_SCRIPT_CLASS(Shadow, BaseMeshEffect, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Shadow")
{
    c.Field("m_EffectColor", &Shadow::m_EffectColor);
    c.Field("m_EffectDistance", &Shadow::m_EffectDistance);
    c.Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha);
    c.Method("get_effectColor", &Shadow::effectColor);
    c.Method("set_effectColor", &Shadow::set_effectColor);
    c.Method("get_effectDistance", &Shadow::effectDistance);
    c.Method("set_effectDistance", &Shadow::set_effectDistance);
    c.Method("get_useGraphicAlpha", &Shadow::useGraphicAlpha);
    c.Method("set_useGraphicAlpha", &Shadow::set_useGraphicAlpha);
}
NUVRO_SCRIPT_CLASS(Outline, Shadow, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Outline") {}
NUVRO_SCRIPT_CLASS(PositionAsUV1, BaseMeshEffect, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PositionAsUV1") {}
