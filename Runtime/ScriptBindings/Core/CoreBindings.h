#pragma once
// The core bindings' registration: the internal calls of this folder's families, and
// the bindings' temporary-memory scopes installed for the engine's scope hooks. The
// player adds the registrar before the script runtime starts; its registration runs
// before the root domain exists. Tests call RegisterCoreBindingsInternalCalls.

void RegisterCoreBindingsInternalCalls();
void AddCoreBindingsRegistrar();
