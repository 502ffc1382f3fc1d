/*
 * Keeps a list of draw items in one shared renderer and draws them from the engine's
 * OnRenderObject message. Add and Remove change the list through the singleton instance, with
 * items told apart by pointer. OnRenderObject checks the current camera and then hands over to
 * DrawItems, which goes item by item and submesh by submesh, logging what it skips. Items still
 * registered when the renderer is destroyed are destroyed with it.
 */
#include "ScriptApi/MeshBuilding/Picking/ImmediateMeshRenderer.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Graphics.h"

namespace Nuvro::MeshBuilding
{
namespace
{
int32_t Find(const ListRef<ImmediateMeshItem::ItemRef>& items, const ImmediateMeshItem* item)
{
    for (int32_t i = 0; i < items->Count(); ++i)
        if ((*items.Get())[i].Get() == item)
            return i;
    return -1;
}

void Note(const std::string& text)
{
    NuvroEngine::Debug::Log(ScriptRuntime::Ref<ScriptRuntime::Object>(System::String::New(text).Get()));
}
} // namespace

void ImmediateMeshRenderer::ctor()
{
    // Both fields need their values before any other method runs: the mask decides which cameras
    // pass, and the list is used without a null check.
    cameraFlagsMask = kCameraFlagsMask;
    m_Items = ScriptRuntime::New<System::Collections::Generic::List<ImmediateMeshItem::ItemRef>>();
}

bool ImmediateMeshRenderer::Add(const ImmediateMeshItem::ItemRef& item)
{
    ScriptRuntime::Ref<ImmediateMeshRenderer> renderer = instance();
    if (Find(renderer->m_Items, item.Get()) >= 0)
        return false;
    renderer->m_Items->Add(item);
    return true;
}

bool ImmediateMeshRenderer::Remove(const ImmediateMeshItem::ItemRef& item)
{
    ScriptRuntime::Ref<ImmediateMeshRenderer> renderer = instance();
    const int32_t at = Find(renderer->m_Items, item.Get());
    if (at < 0)
        return false;
    // Removal only drops the reference. The item and its mesh live on, and OnDestroy no longer
    // ends them, so that falls to the caller.
    renderer->m_Items->RemoveAt(at);
    return true;
}

bool ImmediateMeshRenderer::ShowsTo(int32_t cameraHideFlags, const std::string& cameraName) const
{
    // The masked inverse leaves the required bits that the camera lacks. With mask 13 and flags 12
    // it gives 13 & ~12 = 1, so the camera is refused; extra flags do no harm.
    return (cameraFlagsMask & ~cameraHideFlags) == 0 && cameraName != kSkippedCameraName;
}

void ImmediateMeshRenderer::OnRenderObject()
{
    ScriptRuntime::Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::current();
    if (NuvroEngine::Object::op_Equality(camera.Get(), nullptr))
        ScriptRuntime::ThrowNullReferenceException();
    if (!ShowsTo(camera->gameObject()->hideFlags(), System::String::Utf8Of(camera->name())))
        return;
    DrawItems();
}

void ImmediateMeshRenderer::DrawItems()
{
    for (const ImmediateMeshItem::ItemRef& held : *m_Items.Get())
    {
        // A null entry throws and ends the whole draw, unlike an item without materials or mesh,
        // which is logged and passed over.
        if (held.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        ImmediateMeshItem& item = *held.Get();
        if (item.materials.Get() == nullptr)
        {
            Note("An immediate mesh item without materials is not drawn by " + System::String::Utf8Of(name()));
            continue;
        }
        // A destroyed mesh can still have a non-null reference, so this takes engine equality,
        // while the materials array above is a plain script array and needs only a pointer test.
        if (NuvroEngine::Object::op_Equality(item.mesh.Get(), nullptr))
        {
            Note("An immediate mesh item whose mesh is gone is not drawn.");
            continue;
        }
        const int32_t submeshes = item.mesh->subMeshCount();
        for (int32_t s = 0; s < submeshes; ++s)
        {
            // With two materials and three submeshes the slots are 0, 1, 1. With an empty array
            // Clamp(0, 0, -1) gives -1, which the next check turns into the script exception
            // instead of a read outside the array.
            const int32_t slot = Clamp(s, 0, item.materials->Length() - 1);
            if (slot < 0 || slot >= item.materials->Length())
                ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
            const ScriptRuntime::Ref<NuvroEngine::Material>& material = (*item.materials.Get())[slot];
            // DrawMeshNow uses the pass set last, so the pass must be set before the draw. Drawing
            // after a failed SetPass would use whatever pass an earlier draw left active.
            if (NuvroEngine::Object::op_Equality(material.Get(), nullptr) || !material->SetPass(0))
            {
                Note("An immediate mesh item's submesh has no material pass to draw with.");
                continue;
            }
            // The matrix is read at draw time, so the item follows its transform as it moves. A
            // destroyed transform counts as none.
            const NuvroEngine::Matrix4x4 matrix =
                NuvroEngine::Object::op_Equality(item.transform.Get(), nullptr) ? NuvroEngine::Matrix4x4::identity() : item.transform->localToWorldMatrix();
            NuvroEngine::Graphics::DrawMeshNow(item.mesh.Get(), matrix, s);
        }
    }
}

void ImmediateMeshRenderer::OnDestroy()
{
    // Destroying an item runs its own OnDestroy, which ends the mesh. Materials and transforms are
    // left alone.
    for (const ImmediateMeshItem::ItemRef& item : *m_Items.Get())
        NuvroEngine::Object::DestroyImmediate(item.Get());
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::ImmediateMeshRenderer, NuvroEngine::NovaBehaviour,
                   "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ImmediateMeshRenderer")
{
    using Nuvro::MeshBuilding::ImmediateMeshRenderer;
    c.Method(".ctor", &ImmediateMeshRenderer::ctor);
    c.Field("cameraFlagsMask", &ImmediateMeshRenderer::cameraFlagsMask);
    c.Field("m_Items", &ImmediateMeshRenderer::m_Items, ScriptRuntime::kFieldPrivate);
    c.Method("OnRenderObject", &ImmediateMeshRenderer::OnRenderObject);
    c.Method("OnDestroy", &ImmediateMeshRenderer::OnDestroy);
}
