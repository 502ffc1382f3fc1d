#pragma once
// The name label of a map building or model: its owner object (the label's sprites and
// tap area sit on it; the owner's transform anchors a highlight) and the text it shows.
// The label's look is the front end's; what the map's objects need of it is the text,
// set or put back to the label's default, and a refresh after the text changed. While
// Pulse is set the owner pulses to draw the player's eye; the guide's scenes clear it on
// the buttons they point at.

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class MenuPanel : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::GameObject> get_Owner() const { return Owner; }
    const ScriptRuntime::Ref<System::String>& get_Text() const { return Text; }
    // Shows the text; a null text is taken as empty.
    virtual void SetText(ScriptRuntime::Ref<System::String> text);
    virtual void ResetText() { SetText(DefaultText); }
    virtual void Refresh() {}

    // Whether the label sizes its text by itself, and the scale of its text.
    bool AutoText;
    float TextScale;
    bool Pulse;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Owner;
    ScriptRuntime::Ref<System::String> DefaultText;
    ScriptRuntime::Ref<System::String> Text;
};
} // namespace Game::FrontEnd
