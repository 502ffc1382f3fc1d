/*
 * Finds the default skin in the built-in resources and keeps its instance ID, not its pointer.
 * Each request resolves the ID again, so a skin that no longer exists leads to a new lookup
 * instead of a dangling pointer.
 */
#include "Modules/IMGUI/GUIDefaultSkin.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"

namespace
{
// Skins are script assets: objects of the script behaviour class.
constexpr int32_t kScriptBehaviourPersistentID = 114;
constexpr const char* kDefaultSkinName = "GameSkin/GameSkin.guiskin";

// 0 means that nothing is remembered.
int32_t s_DefaultSkinInstanceID = 0;
} // namespace

Object* GetDefaultGUISkin()
{
    if (s_DefaultSkinInstanceID != 0)
        if (Object* skin = Object::IDToPointer(s_DefaultSkinInstanceID))
            return skin;
    Object* skin = nullptr;
    if (const TypeRecord* type = FindTypeByPersistentID(kScriptBehaviourPersistentID))
        skin = GetBuiltinResourceRegistry().GetResource(type, core::string(kDefaultSkinName));
    if (skin == nullptr)
    {
        // Drops an ID that no longer resolves, so the next request goes straight to the resources.
        s_DefaultSkinInstanceID = 0;
        FatalErrorString("Failed to find default skin in editor resources!");
        return nullptr;
    }
    s_DefaultSkinInstanceID = skin->GetInstanceID();
    return skin;
}

void ResetDefaultGUISkin() { s_DefaultSkinInstanceID = 0; }
