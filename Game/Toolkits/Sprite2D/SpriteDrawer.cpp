/*
 * Each late update picks one sprite of the game object, asks whether its build or colour differs
 * from what was drawn last, and only then copies its geometry into a mesh that hangs on the
 * object's mesh filter. The build number and colour kept after a draw are what the next frame
 * compares against, so an unchanged sprite costs a comparison and no upload. The mesh is made on
 * the first draw and destroyed with the component.
 */
#include "Game/Toolkits/Sprite2D/SpriteDrawer.h"

#include "Game/Toolkits/Sprite2D/SpriteMeshes.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mesh.h"

namespace Sprite2DToolkit
{
namespace
{
bool SameColour(Sprite2D::Color a, Sprite2D::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

Sprite2D::Sprite* SpriteDrawer::DrawnSprite()
{
    // The slots stand in order of preference. A component the object lacks leaves its slot null,
    // and the loop below passes over it.
    Sprite2D::Sprite* candidates[4] = {};
    if (ScriptRuntime::Ref<SpriteComponent> sprite = GetComponent<SpriteComponent>(); sprite != nullptr)
        candidates[0] = &sprite->Sprite();
    if (ScriptRuntime::Ref<ClippedSpriteComponent> clipped = GetComponent<ClippedSpriteComponent>(); clipped != nullptr)
        candidates[1] = &clipped->Sprite();
    if (ScriptRuntime::Ref<SlicedSpriteComponent> sliced = GetComponent<SlicedSpriteComponent>(); sliced != nullptr)
        candidates[2] = &sliced->Sprite();
    if (ScriptRuntime::Ref<SpriteAnimatorComponent> animator = GetComponent<SpriteAnimatorComponent>(); animator != nullptr)
        candidates[3] = &animator->Sprite();
    Sprite2D::Sprite* first = nullptr;
    for (Sprite2D::Sprite* candidate : candidates)
    {
        // With a plain sprite without a definition in slot 0 and an animator's sprite that shows
        // one in slot 3, slot 3 is returned; if neither shows one, slot 0 is.
        if (candidate != nullptr && candidate->CurrentDefinition() != nullptr)
            return candidate;
        if (first == nullptr)
            first = candidate;
    }
    return first;
}

bool SpriteDrawer::NeedsDrawing()
{
    return NeedsDrawing(DrawnSprite());
}

bool SpriteDrawer::NeedsDrawing(Sprite2D::Sprite* sprite)
{
    if (sprite == nullptr)
        return false;
    // Reading the mesh rebuilds a changed geometry first, which counts the build.
    sprite->Mesh();
    return sprite->BuildCount() != m_DrawnBuild || !SameColour(sprite->GetColor(), m_DrawnColour) || m_Mesh == nullptr;
}

void SpriteDrawer::LateUpdate()
{
    Sprite2D::Sprite* drawn = DrawnSprite();
    if (!NeedsDrawing(drawn))
        return;
    // Leaving here without a filter records nothing as drawn, so the sprite still needs drawing
    // and is tried again next frame.
    ScriptRuntime::Ref<NuvroEngine::MeshFilter> filter = GetComponent<NuvroEngine::MeshFilter>();
    if (filter == nullptr)
        return;
    Sprite2D::Sprite& sprite = *drawn;
    if (m_Mesh == nullptr)
    {
        m_Mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        filter->set_sharedMesh(m_Mesh.Get());
    }
    else if (filter->sharedMesh() != m_Mesh)
        filter->set_sharedMesh(m_Mesh.Get());
    DrawIntoMesh(sprite.Mesh(), *m_Mesh);
    // Recorded after the draw, because reading the mesh can itself raise the build count.
    m_DrawnBuild = sprite.BuildCount();
    m_DrawnColour = sprite.GetColor();
}

void SpriteDrawer::OnDestroy()
{
    if (m_Mesh != nullptr)
        NuvroEngine::Object::Destroy(m_Mesh.Get());
    m_Mesh = nullptr;
}
} // namespace Sprite2DToolkit

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SpriteDrawer, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "SpriteDrawer")
{
    c.Field("mesh", &Sprite2DToolkit::SpriteDrawer::m_Mesh, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("LateUpdate", &Sprite2DToolkit::SpriteDrawer::LateUpdate);
    c.Method("OnDestroy", &Sprite2DToolkit::SpriteDrawer::OnDestroy);
}
