/*
 * Connects script layout nodes to native ones in both directions. Going down, the finaliser passes
 * the stored pointer to an internal call that frees the native node. Coming up, the static entry
 * points take a node and a result address, run that node's measure or baseline callback and copy
 * the floats out. The registration blocks at the end publish fields and methods by name and hook
 * in the traversal that reports the callbacks' references.
 */
#include "ScriptApi/UIElementsModule/LayoutNode.h"

#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/UIElementsModule/NativeCalls.h"

namespace NuvroEngine::Yoga
{
namespace
{
ScriptRuntime::ScriptCall<NativeCalls::YGNodeFreeInternal> s_NodeFree;

[[noreturn]] void RaiseNoCallback(const char* which)
{
    ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", std::string("The layout node has no ") + which + " callback.");
}
} // namespace

void Native::YGNodeFree(intptr_t node)
{
    if (node == 0)
        return;
    s_NodeFree(node);
}

LayoutNode::~LayoutNode()
{
    const intptr_t node = m_Ptr;
    // Cleared before the call, so the object no longer holds the pointer by the time the native
    // node is gone.
    m_Ptr = 0;
    // Destructors are implicitly noexcept, so a script exception that got past this block would
    // end the process.
    try
    {
        Native::YGNodeFree(node);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        // A finaliser has no caller to hand the error to.
    }
}

LayoutSize LayoutNode::Measure(float width, MeasureMode widthMode, float height, MeasureMode heightMode)
{
    if (!m_Measure)
        RaiseNoCallback("measure");
    return m_Measure(Ref<LayoutNode>(this), width, widthMode, height, heightMode);
}

float LayoutNode::Baseline(float width, float height)
{
    if (!m_Baseline)
        RaiseNoCallback("baseline");
    return m_Baseline(Ref<LayoutNode>(this), width, height);
}

void LayoutNode::MeasureInternal(Ref<LayoutNode> node, float width, MeasureMode widthMode, float height, MeasureMode heightMode, System::IntPtr result)
{
    if (node.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const LayoutSize size = node->Measure(width, widthMode, height, heightMode);
    // The answer is two packed floats, width at byte 0 and height at byte 4. Nothing is written
    // until Measure has returned, so a callback that throws leaves the caller's memory as it was.
    std::memcpy(result.m_value, &size.width, sizeof(float));
    std::memcpy(static_cast<char*>(result.m_value) + sizeof(float), &size.height, sizeof(float));
}

void LayoutNode::BaselineInternal(Ref<LayoutNode> node, float width, float height, System::IntPtr result)
{
    if (node.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const float baseline = node->Baseline(width, height);
    std::memcpy(result.m_value, &baseline, sizeof(float));
}

// The two callbacks are not among the fields registered below, so this is where the visitor learns
// of the references they hold. A further callback member would need its own line here.
void TraverseLayoutNode(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* node = static_cast<LayoutNode*>(object);
    node->m_Measure.VisitReferences(visitor);
    node->m_Baseline.VisitReferences(visitor);
}
} // namespace NuvroEngine::Yoga

using NuvroEngine::Yoga::LayoutNode;
using NuvroEngine::Yoga::LayoutSize;
using NuvroEngine::Yoga::MeasureMode;
using NuvroEngine::Yoga::Native;
using NuvroEngine::Yoga::TraverseLayoutNode;
namespace
{
constexpr const char* kUIElementsModule = "NuvroEngine.UIElementsModule.dll";
}

NUVRO_SCRIPT_STRUCT(MeasureMode, kUIElementsModule, "NuvroEngine.Yoga", "MeasureMode")
{
    c.EnumValue("Undefined", MeasureMode::Undefined);
    c.EnumValue("Exactly", MeasureMode::Exactly);
    c.EnumValue("AtMost", MeasureMode::AtMost);
}
NUVRO_SCRIPT_STRUCT(LayoutSize, kUIElementsModule, "NuvroEngine.Yoga", "LayoutSize")
{
    c.Field("width", &LayoutSize::width);
    c.Field("height", &LayoutSize::height);
}
NUVRO_SCRIPT_CLASS(Native, ScriptRuntime::Object, kUIElementsModule, "NuvroEngine.Yoga", "Native")
{
    c.Method("YGNodeFree", &Native::YGNodeFree);
}
NUVRO_SCRIPT_CLASS(LayoutNode, ScriptRuntime::Object, kUIElementsModule, "NuvroEngine.Yoga", "LayoutNode")
{
    c.Field("m_Ptr", &LayoutNode::m_Ptr);
    c.Field("m_Config", &LayoutNode::m_Config);
    c.Method("Measure", &LayoutNode::Measure);
    c.Method("Baseline", &LayoutNode::Baseline);
    c.Method("MeasureInternal", &LayoutNode::MeasureInternal);
    c.Method("BaselineInternal", &LayoutNode::BaselineInternal);
    c.Traverse(&TraverseLayoutNode);
}
