#pragma once
// The interface-elements module's script bindings: the scripts' "YGNodeFreeInternal",
// installed when the script runtime registers its internal calls, and the hooks through
// which the layout engine's measure and baseline questions reach a node's script wrapper
// (the static script methods "MeasureInternal" and "BaselineInternal" of
// "NuvroEngine.Yoga.LayoutNode", given a result address), installed at start-up.

void RegisterUIElementsInternalCalls();
void InstallLayoutNodeScriptHooks();
