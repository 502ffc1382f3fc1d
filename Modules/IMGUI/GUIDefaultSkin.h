#pragma once
// The GUI's built-in default skin: the script asset "GameSkin/GameSkin.guiskin" of the
// built-in resources, looked up on the first request and remembered by instance ID.

class Object;

// The skin, or null after the fatal error "Failed to find default skin in editor
// resources!" when the resources do not hold it (every request that misses logs it).
Object* GetDefaultGUISkin();
// Forgets the remembered skin, so that the next request looks it up again.
void ResetDefaultGUISkin();
