#pragma once
// Rebuilds the layout below a root rect transform. Marking a rect walks up through the
// parents that carry an enabled layout group to the topmost one and queues one pooled
// rebuilder for that root with the canvas update; a rect outside any group is queued
// only when it has an enabled layout controller itself. A rebuild computes sizes
// children first, then lets the controllers place rects parents first, horizontally
// before vertically; subtrees without layout components are skipped.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
class LayoutRebuilder : public ScriptRuntime::Object, public ICanvasElement
{
public:
    static void MarkLayoutForRebuild(NuvroEngine::RectTransform* rect);
    // Rebuilds the layout below the root at once, outside the canvas update.
    static void ForceRebuildLayoutImmediate(NuvroEngine::RectTransform* layoutRoot);

    // Only the layout stage does any work.
    void Rebuild(CanvasUpdate executing) override;
    // The canvas update is done with the rebuilder: it goes back to the pool.
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override;
    Ref<NuvroEngine::Transform> transform() override;

    // The root's hash: two rebuilders of one root are equal, so one root is queued once.
    int32_t GetHashCode() const { return m_CachedHashCode; }
    bool Equals(ScriptRuntime::Object* other) const;
    size_t QueueHash() override { return static_cast<size_t>(static_cast<uint32_t>(m_CachedHashCode)); }
    bool QueueEquals(ICanvasElement* other) override;
    // "(Layout Rebuilder for) " and the root's text form.
    Ref<System::String> ToString();

    // Made at first use, which also has the rect transforms' reapply-driven-properties
    // event mark the given rect. Tests reset it before the script runtime stops.
    static ObjectPool<LayoutRebuilder>& Pool();
    static void ResetForTests();

    Ref<NuvroEngine::RectTransform> m_ToRebuild;
    int32_t m_CachedHashCode = 0;

private:
    void Initialize(Ref<NuvroEngine::RectTransform> controller);
    static void Clear(Ref<LayoutRebuilder> rebuilder);
    static void ReapplyDrivenProperties(Ref<NuvroEngine::RectTransform> driven);
    static void MarkLayoutRootForRebuild(Ref<NuvroEngine::RectTransform> controller);
};
} // namespace NuvroEngine::UI
