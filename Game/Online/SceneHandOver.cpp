/*
 * Keeps one object and one text in file-level slots that outlast a scene, so one scene can write
 * them and the next can read them. The object's lifetime is left to RunObject, while the text is
 * checked against the runtime generation on each read.
 */
#include "Game/Online/SceneHandOver.h"

#include "Platform/ScriptRuntime/RunObject.h"

namespace Game::Online
{
namespace
{
ScriptRuntime::RunObject<ScriptRuntime::Object> s_HeldObject;

// The text with the run it was written in: a later run reads it empty.
struct HandOverText
{
    std::string text;
    uint64_t generation = 0;
};
HandOverText s_Text;
} // namespace

ScriptRuntime::Ref<ScriptRuntime::Object> SceneHandOver::HeldObject()
{
    return ScriptRuntime::Ref<ScriptRuntime::Object>(s_HeldObject.Get());
}

void SceneHandOver::SetObject(ScriptRuntime::Ref<ScriptRuntime::Object> object)
{
    s_HeldObject.Set(std::move(object));
}

std::string SceneHandOver::Text()
{
    // After a restart the stored generation no longer matches, so the old text reads as empty
    // until SetText stamps a new one.
    return s_Text.generation == ScriptRuntime::RuntimeGeneration() ? s_Text.text : std::string();
}

void SceneHandOver::SetText(const std::string& text)
{
    s_Text.text = text;
    s_Text.generation = ScriptRuntime::RuntimeGeneration();
}

void SceneHandOver::ResetStatics()
{
    s_HeldObject.Clear();
    s_Text = HandOverText();
}
} // namespace Game::Online
