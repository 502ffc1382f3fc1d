#pragma once
// The script side of the flexbox layout engine's nodes ("NuvroEngine.UIElementsModule.dll",
// namespace NuvroEngine.Yoga): a node owns its native node and frees it when it dies, and
// answers the layout engine's measure and baseline questions through the callbacks set on it.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NuvroEngine::Yoga
{
using ScriptRuntime::Ref;

enum class MeasureMode : int32_t
{
    Undefined = 0,
    Exactly = 1,
    AtMost = 2,
};

struct LayoutSize
{
    float width;
    float height;
};

class LayoutNode;
using MeasureFunction = ScriptRuntime::Delegate<LayoutSize(Ref<LayoutNode>, float, MeasureMode, float, MeasureMode)>;
using BaselineFunction = ScriptRuntime::Delegate<float(Ref<LayoutNode>, float, float)>;

class Native : public ScriptRuntime::Object
{
public:
    // Nothing for a null node.
    static void YGNodeFree(intptr_t node);
};

class LayoutNode : public ScriptRuntime::Object
{
public:
    // The finaliser frees the native node.
    ~LayoutNode() override;

    // Without a measure (or baseline) callback: InvalidOperationException.
    LayoutSize Measure(float width, MeasureMode widthMode, float height, MeasureMode heightMode);
    float Baseline(float width, float height);

    // The layout engine's questions: the answer goes to the result address, nothing when
    // the node cannot answer.
    static void MeasureInternal(Ref<LayoutNode> node, float width, MeasureMode widthMode, float height, MeasureMode heightMode, System::IntPtr result);
    static void BaselineInternal(Ref<LayoutNode> node, float width, float height, System::IntPtr result);

    intptr_t m_Ptr;
    Ref<ScriptRuntime::Object> m_Config;
    // Empty stands for the null field.
    MeasureFunction m_Measure;
    BaselineFunction m_Baseline;
};
void TraverseLayoutNode(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
} // namespace NuvroEngine::Yoga
