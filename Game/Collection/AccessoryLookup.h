#pragma once
// How the accessory screens read the item catalogue: an id is an accessory only when the
// catalogue's item of that id is an accessory record (any other kind, or no item, is none),
// and an accessory's name and description texts.

#include <cstdint>

#include "Game/Items/AccessoryItem.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
// The object as a T, or null when it is none or of another class.
template<typename T>
ScriptRuntime::Ref<T> AsInstanceOf(ScriptRuntime::Object* value)
{
    if (value == nullptr)
        return nullptr;
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(value);
    if (klass != ScriptRuntime::ClassOf<T>() && !ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<T>()))
        return nullptr;
    return ScriptRuntime::Ref<T>(static_cast<T*>(value));
}

ScriptRuntime::Ref<Game::Core::AccessoryItem> FindAccessory(int32_t id);
// The localised name, and the description with the accessory's effect values filled in
// (the plain localised description for an accessory without effects).
ScriptRuntime::Ref<System::String> AccessoryName(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item);
ScriptRuntime::Ref<System::String> AccessoryDescription(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item);
} // namespace Game::Collection
