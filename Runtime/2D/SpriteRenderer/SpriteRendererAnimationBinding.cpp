/*
 * Lets animation clips swap the sprite of a sprite renderer. A single binding object, registered
 * with the animation system under the renderer class and its binding kind, takes the renderer to
 * act on from the target of the record passed in and keeps no state of its own. Registration and
 * clean-up share one static pointer, which turns a repeated call of either into a no-op.
 */
#include "Runtime/2D/SpriteRenderer/SpriteRendererAnimationBinding.h"

#include <cstring>

#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
SpriteRendererAnimationBinding* s_SpriteRendererBinding = nullptr;

SpriteRenderer* AsSpriteRenderer(Object* target)
{
    // Null and objects of other classes give null: setting then does nothing and reading answers
    // 0.
    return target != nullptr && target->IsDerivedFrom(SpriteRenderer::GetTypeStatic()) ? static_cast<SpriteRenderer*>(target) : nullptr;
}
} // namespace

void SpriteRendererAnimationBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const
{
    if (SpriteRenderer* renderer = AsSpriteRenderer(record.target))
        renderer->SetSprite(instanceID);
}

int32_t SpriteRendererAnimationBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    SpriteRenderer* renderer = AsSpriteRenderer(record.target);
    return renderer != nullptr ? renderer->GetSpriteID() : 0;
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
{
    if (!isObjectReference || std::strcmp(attribute, "m_Sprite") != 0)
        return false;
    record.attributeHash = 0;
    return true;
}

const TypeRecord* SpriteRendererAnimationBinding::GetBoundValue(Object*, const KolvexAnimation::BoundCurveRecord&, int32_t&) const
{
    return FindTypeByName("Sprite");
}

void RegisterSpriteRendererAnimationBinding()
{
    if (GetAnimationInterface() == nullptr || s_SpriteRendererBinding != nullptr)
        return;
    s_SpriteRendererBinding = NuvroNew<SpriteRendererAnimationBinding>(kMemAnimation);
    KolvexAnimation::RegisterPropertyBinding(SpriteRenderer::GetTypeStatic(), SpriteRendererAnimationBinding::kBindingType, s_SpriteRendererBinding);
}

void CleanupSpriteRendererAnimationBinding()
{
    if (s_SpriteRendererBinding == nullptr)
        return;
    // Null takes the binding's place under its kind before the delete, so the animation system is
    // not left with a pointer to a freed object.
    KolvexAnimation::RegisterPropertyBinding(SpriteRenderer::GetTypeStatic(), SpriteRendererAnimationBinding::kBindingType, nullptr);
    NuvroDelete(s_SpriteRendererBinding, kMemAnimation);
    s_SpriteRendererBinding = nullptr;
}

SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding() { return s_SpriteRendererBinding; }
