#pragma once
// What one scene leaves for the next: an object the online scene opens with, and a text
// (the name of what a scene leaves for). Both live for one run of the script runtime: a
// restart finds the slot empty and the text empty.

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Online
{
class SceneHandOver
{
public:
    // The online scene, which reads the object slot when it opens.
    static constexpr const char* kOnlineSceneName = "Online";

    // The object left for the next scene, or null.
    static ScriptRuntime::Ref<ScriptRuntime::Object> HeldObject();
    static void SetObject(ScriptRuntime::Ref<ScriptRuntime::Object> object);
    static std::string Text();
    static void SetText(const std::string& text);
    // Empties the slot and the text.
    static void ResetStatics();
};
} // namespace Game::Online
