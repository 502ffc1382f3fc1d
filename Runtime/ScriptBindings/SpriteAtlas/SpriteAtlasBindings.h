#pragma once
// The internal calls of "NuvroEngine.U2D.SpriteAtlasManager" and "NuvroEngine.U2D.SpriteAtlas":
//
//   "...SpriteAtlasManager::Register" (SpriteAtlas atlas): the atlas's instance ID (0 for a
//       null or destroyed one) to the installed sprite atlas manager
//   "...SpriteAtlas::CanBindTo" (self, Sprite sprite) -> bool: whether the manager packs the
//       sprite in this atlas; a missing atlas raises NullReferenceException
//
// Main thread, as script code runs there; without a manager nothing registers or binds.

// The engine's sprite atlas manager reaches the scripts through the core module's
// "RequestAtlas" and "PostRegisteredAtlas"; an exception they raise is logged with the
// manager's text. Nothing is asked while no script domain runs.
//
// Registers the calls now; the registrar does it when the script runtime starts, and
// installs the manager's script calls.
void RegisterSpriteAtlasInternalCalls();
void InstallSpriteAtlasScriptCalls();
void AddSpriteAtlasBindingsRegistrar();
