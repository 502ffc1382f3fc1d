#pragma once
// The interface-elements module's script bindings: the scripts' "YGNodeFreeInternal",
// installed when the script runtime registers its internal calls.

void RegisterUIElementsInternalCalls();
