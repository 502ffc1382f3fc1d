/*
 * Lets animation curves read and write the width multiplier of line and trail renderers. Two
 * file-wide pointers hold one binding per renderer class, and both go through the same register
 * and clean-up helpers, told apart by type and kind. The accessors given to the property table in
 * the constructor do the work on a target object.
 */
#include "Runtime/Graphics/LineWidthAnimationBinding.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
LineWidthAnimationBinding* s_LineWidthBinding = nullptr;
LineWidthAnimationBinding* s_TrailWidthBinding = nullptr;

float GetWidthMultiplier(Object* target)
{
    // Line and trail renderers share this accessor because the cast asks for line access, not for
    // a class. A target without it reads as 0, and the setter ignores it.
    LineRendererAccess* line = dynamic_cast<LineRendererAccess*>(target);
    return line != nullptr ? line->GetLineParameters().widthMultiplier : 0.0f;
}

void SetWidthMultiplier(Object* target, float value)
{
    LineRendererAccess* line = dynamic_cast<LineRendererAccess*>(target);
    if (line == nullptr)
        return;
    line->EditLineParameters().widthMultiplier = value;
    static_cast<Renderer*>(target)->MarkTransformDirty();
}

void RegisterWidthBinding(LineWidthAnimationBinding*& binding, const TypeRecord* type, int kind)
{
    // Without the animation module the pointer stays null, which turns the later clean-up into a
    // no-op. A repeated registration keeps the first binding.
    if (GetAnimationInterface() == nullptr || binding != nullptr)
        return;
    binding = NuvroNew<LineWidthAnimationBinding>(kMemAnimation, type);
    KolvexAnimation::RegisterPropertyBinding(type, kind, binding);
}

void CleanupWidthBinding(LineWidthAnimationBinding*& binding, const TypeRecord* type, int kind)
{
    if (binding == nullptr)
        return;
    // Null is registered under the same type and kind before the delete, so that the animation
    // side isn't left with a pointer to freed memory.
    KolvexAnimation::RegisterPropertyBinding(type, kind, nullptr);
    NuvroDelete(binding, kMemAnimation);
    binding = nullptr;
}
} // namespace

LineWidthAnimationBinding::LineWidthAnimationBinding(const TypeRecord* rendererType) : GenericPropertyBinding<16>(rendererType)
{
    Properties().RegisterProperty("m_Parameters.widthMultiplier", GetCoreValueType("float"), &GetWidthMultiplier, &SetWidthMultiplier, 0);
}

void RegisterLineWidthAnimationBinding()
{
    RegisterWidthBinding(s_LineWidthBinding, LineRenderer::GetTypeStatic(), LineWidthAnimationBinding::kLineBindingType);
}

void CleanupLineWidthAnimationBinding()
{
    CleanupWidthBinding(s_LineWidthBinding, LineRenderer::GetTypeStatic(), LineWidthAnimationBinding::kLineBindingType);
}

void RegisterTrailWidthAnimationBinding()
{
    RegisterWidthBinding(s_TrailWidthBinding, TrailRenderer::GetTypeStatic(), LineWidthAnimationBinding::kTrailBindingType);
}

void CleanupTrailWidthAnimationBinding()
{
    CleanupWidthBinding(s_TrailWidthBinding, TrailRenderer::GetTypeStatic(), LineWidthAnimationBinding::kTrailBindingType);
}

LineWidthAnimationBinding* GetLineWidthAnimationBinding() { return s_LineWidthBinding; }
LineWidthAnimationBinding* GetTrailWidthAnimationBinding() { return s_TrailWidthBinding; }
