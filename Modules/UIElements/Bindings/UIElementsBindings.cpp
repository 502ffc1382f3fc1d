#include "Modules/UIElements/Bindings/UIElementsBindings.h"

#include <cstdint>

#include "Modules/UIElements/LayoutNode.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
// The script node hands over the address of its native node; zero does nothing.
void Native_YGNodeFreeInternal(intptr_t node)
{
    FreeLayoutNode(reinterpret_cast<YGNodeRef>(node));
}

const InternalCallEntry kUIElementsCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Yoga.Native::YGNodeFreeInternal", Native_YGNodeFreeInternal),
};

struct UIElementsCallsRegistrar
{
    UIElementsCallsRegistrar() { AddInternalCallRegistrar(&RegisterUIElementsInternalCalls); }
} s_UIElementsCallsRegistrar;
} // namespace

void RegisterUIElementsInternalCalls()
{
    RegisterInternalCalls(kUIElementsCalls, sizeof(kUIElementsCalls) / sizeof(kUIElementsCalls[0]));
}
