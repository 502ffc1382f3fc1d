#pragma once
// Registers "NuvroEngine.Resources::Load" (path, type): a null type raises
// ArgumentNullException "systemTypeInstance"; the first match's script object, or null.
// "NuvroEngine.Resources::LoadAll" (path, type): a null path raises ArgumentNullException
// "path", then a null type "systemTypeInstance"; a new array of NuvroEngine.Object with
// every match in index order.
// "NuvroEngine.Resources::LoadAsyncInternal" (path, type): a new ResourceRequest over the
// queued load of the path (the type is the script side's). "...::UnloadUnusedAssets": a
// new AsyncOperation over the queued unload of unused assets.
void RegisterResourcesCallInternalCalls();
