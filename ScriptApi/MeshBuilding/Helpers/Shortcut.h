#pragma once
// A named editing action bound to a key and modifier keys, and lists of them as one line
// of text (a binding is action-description-key-modifiers, bindings are joined by "*"), so
// that a set of key bindings can be kept as one string setting.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
class Shortcut final : public ScriptRuntime::Object
{
public:
    using ShortcutRef = ScriptRuntime::Ref<Shortcut>;

    // What a "-" in an action or a description becomes when a binding is written.
    static constexpr const char* kDashReplacement = "_";

    void ctor(ScriptRuntime::Ref<System::String> newAction, ScriptRuntime::Ref<System::String> newDescription, int32_t newKey, int32_t newModifiers);
    // One binding's text form; a part that is no number leaves its field 0, and a text of
    // fewer than four parts warns and keeps the fields read before.
    void ctor(ScriptRuntime::Ref<System::String> text);

    bool Matches(int32_t otherKey, int32_t otherModifiers) const { return key == otherKey && eventModifiers == otherModifiers; }
    // The first binding that matches; -1 when none does.
    static int32_t IndexOf(const ArrayRef<ShortcutRef>& shortcuts, int32_t key, int32_t modifiers);
    static ListRef<ShortcutRef> DefaultShortcuts();
    // The defaults for a missing text or one shorter than three characters.
    static ArrayRef<ShortcutRef> ParseShortcuts(const ScriptRuntime::Ref<System::String>& text);
    ScriptRuntime::Ref<System::String> Serialize() const;
    static ScriptRuntime::Ref<System::String> ShortcutsToString(const ArrayRef<ShortcutRef>& shortcuts);
    ScriptRuntime::Ref<System::String> ToString() const;

    ScriptRuntime::Ref<System::String> action;
    ScriptRuntime::Ref<System::String> description;
    int32_t key;
    int32_t eventModifiers;
};
} // namespace Nuvro::MeshBuilding
