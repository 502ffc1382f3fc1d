#pragma once
// The name label of a map building or model: its owner object (the label's sprites and
// tap area sit on it; the owner's transform anchors a highlight) and the text it shows.
// The label's look is the front end's; what the map's objects need of it is the text,
// set or put back to the label's default, and a refresh after the text changed. While
// Pulse is set the owner pulses to draw the player's eye; the guide's scenes clear it on
// the buttons they point at.
//
// On the district map the panel is also a map object's marker: its owner is then the
// marker widget the scene builds for it (none before), showing an icon and a second
// sprite. The panel keeps the base sprite's name and two presentations of the widget,
// the close view's first and the overview's second, each with two display options (the
// icon and the second sprite shown) and a scale; ApplyCameraMode gives the widget the one
// of the scene's current view.

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class SpriteComponent;
}

namespace Game::FrontEnd
{
class MenuPanel;

// One presentation of a marker widget.
class MarkerOptionGroup : public ScriptRuntime::Object
{
public:
    void ctor() { Scale = 1.0f; }

    bool FirstOption;
    bool SecondOption;
    float Scale;
};

// The widget a marker panel is shown by: its icon, its second sprite, the two display
// options it shows now and the object it hangs under in the scene.
class MarkerWidget : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Icon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> SecondSprite;
    bool FirstOption;
    bool SecondOption;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ParentObject;
};

// What marker panels ask of the scene that shows them: a widget built for a panel (taken
// from the scene's pool, hung under its main camera and registered with the scene), and
// whether the scene's camera shows the overview. The scene installs it; without one no
// widget is built and the close view's presentation applies.
class MarkerHost
{
public:
    virtual ~MarkerHost() = default;
    virtual ScriptRuntime::Ref<MarkerWidget> BuildMarker(MenuPanel& panel) = 0;
    virtual bool ShowsOverview() = 0;

    static MarkerHost* Installed();
    // Installs the host (null removes it); the caller keeps ownership.
    static void Install(MarkerHost* host);
};

class MenuPanel : public NuvroEngine::NovaBehaviour
{
public:
    using GroupArray = ScriptRuntime::Array<ScriptRuntime::Ref<MarkerOptionGroup>>;

    static constexpr int32_t kCloseViewGroup = 0;
    static constexpr int32_t kOverviewGroup = 1;
    // The second sprite's name is the shown sprite's with this after it.
    static constexpr const char* kSecondSpriteSuffix = "_label";

    void ctor();

    ScriptRuntime::Ref<NuvroEngine::GameObject> get_Owner() const { return Owner; }
    const ScriptRuntime::Ref<System::String>& get_Text() const { return Text; }
    // Shows the text; a null text is taken as empty.
    virtual void SetText(ScriptRuntime::Ref<System::String> text);
    virtual void ResetText() { SetText(DefaultText); }
    virtual void Refresh() {}

    bool get_MarkerPending() const { return MarkerPending; }
    // Builds the widget when there is none, then shows the named sprite as its icon and
    // the name derived from it as its second sprite.
    void SetSprite(ScriptRuntime::Ref<System::String> name);
    // Builds the widget when there is none and shows the panel's own sprite again.
    void ResetSprite() { SetSprite(SpriteName); }
    void ApplySprite() { SetSprite(SpriteName); }
    // Drops the pending flag and the widget's parent object, then builds the widget again
    // with the panel's own sprite.
    void RebuildMarker();
    // Gives the widget the overview's presentation while the scene shows the overview,
    // else the close view's.
    void ApplyCameraMode();
    ScriptRuntime::Ref<MarkerOptionGroup> Group(int32_t index) const;

    // Whether the label sizes its text by itself, and the scale of its text.
    bool AutoText;
    float TextScale;
    bool Pulse;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Owner;
    ScriptRuntime::Ref<System::String> DefaultText;
    ScriptRuntime::Ref<System::String> Text;
    ScriptRuntime::Ref<System::String> SpriteName;
    ScriptRuntime::Ref<GroupArray> OptionGroups;
    bool MarkerPending;
    ScriptRuntime::Ref<MarkerWidget> Widget;

private:
    bool EnsureMarker();
};
} // namespace Game::FrontEnd
