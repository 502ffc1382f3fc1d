#pragma once
// Registers "NuvroEngine.Resources::Load" (path, type): a null type raises
// ArgumentNullException "systemTypeInstance"; the first match's script object, or null.
// "NuvroEngine.Resources::LoadAll" (path, type): a null path raises ArgumentNullException
// "path", then a null type "systemTypeInstance"; a new array of NuvroEngine.Object with
// every match in index order.
void RegisterResourcesCallInternalCalls();
