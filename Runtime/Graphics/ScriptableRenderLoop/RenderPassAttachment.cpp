/*
 * Passes each transfer of the attachment object on to Object and declares the module that ties
 * scripted pipelines to renderers and cameras. The stream and remap transfers call the base
 * directly, while the two type-tree transfers wrap it in a named field, so the builder and the
 * checked reader have to agree on that field. The module's callback registers the class, then
 * installs the default material query and the camera hooks.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/RenderPassAttachment.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/ScriptableRenderLoop/RenderPipeline.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material/Material.h"

TypeRecord RenderPassAttachmentObject::s_Type;

namespace
{
// Shared by BuildTypeTree and ReadWithTypeTree, so the type name asked for on reading is the one
// that was built.
constexpr const char* kBaseTypeName = "[UNREGISTERED]";
} // namespace

void RenderPassAttachmentObject::WriteToStream(StreamWriteTransfer& transfer)
{
    Object::WriteToStream(transfer);
}

void RenderPassAttachmentObject::ReadFromStream(StreamReadTransfer& transfer)
{
    Object::ReadFromStream(transfer);
}

void RenderPassAttachmentObject::RemapReferences(RemapTransfer& transfer)
{
    Object::RemapReferences(transfer);
}

void RenderPassAttachmentObject::BuildTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField("Base", kBaseTypeName, this, 0);
    Object::BuildTypeTree(transfer);
    transfer.EndField();
}

void RenderPassAttachmentObject::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField("Base", kBaseTypeName, &converter, false);
    // An absent field returns without EndField; both other outcomes go on to the EndField at the
    // bottom.
    if (result == kFieldAbsent)
        return;
    if (result == kFieldTypeDiffers)
    {
        // With a differing type and no converter nothing is read into the object, and it keeps the
        // values it had.
        if (converter != nullptr)
            converter(this, transfer);
    }
    else
        Object::ReadWithTypeTree(transfer);
    transfer.EndField();
}

void RegisterRenderPassAttachmentClass()
{
    RegisterObjectClass({&RenderPassAttachmentObject::s_Type, Object::GetTypeStatic(), "RenderPassAttachment", "", "Core", 1571458007,
                         sizeof(RenderPassAttachmentObject), &ProduceObjectOfType<RenderPassAttachmentObject>});
}

namespace
{
void RegisterScriptableRenderLoopClasses(ModuleCallbackRegistry&)
{
    RegisterRenderPassAttachmentClass();
    // Renderers without a material take the pipeline's default material of their kind.
    SetRendererDefaultMaterialQuery(&GetRendererDefaultMaterialFromRenderPipeline);
    // Cameras hand their rendering to an active pipeline.
    InstallCustomRenderPipelineHooks();
}

ModuleDeclaration s_ScriptableRenderLoopModule("ScriptableRenderLoop", &RegisterScriptableRenderLoopClasses);
} // namespace
