#pragma once
// The panel that shows a video's subtitles in its label, one timed line after the other:
// each line shows the text of its key from its start to its end second (both included,
// counted from the end of the frame the lines were played in), the label is empty between
// lines and once the last has ended. While the lines run the panel follows the screen's
// orientation: a frame after a turn the label takes the portrait or the landscape layout
// (its width, font size and height on the screen). Each play starts both anew; a play of
// no lines only empties the label.

#include <string>

#include "Game/Core/Localization/SubtitleLine.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
class SubtitlePanel : public NuvroEngine::NovaBehaviour
{
public:
    using LineList = SubtitleLine::List;

    // The resources folder of the subtitle tracks played by name.
    static constexpr const char* kTrackFolder = "Subtitles/";

    // The layouts' defaults.
    void ctor();

    // Empties the label; with lines, shows them from the end of this frame on and follows
    // the orientation until the last has ended. Without lines the running routines go on.
    void Play(ScriptRuntime::Ref<LineList> lines);
    // Plays the lines of the subtitle track of the name in kTrackFolder; no track (or an
    // asset of another class) plays no lines.
    void Play(ScriptRuntime::Ref<System::String> name);

    ScriptRuntime::IEnumerator ShowLines(ScriptRuntime::Ref<LineList> lines);
    ScriptRuntime::IEnumerator FollowOrientation();

    ScriptRuntime::Ref<RichText::RichTextBase> Label;
    float PortraitWidth;
    float PortraitFontSize;
    float PortraitY;
    float LandscapeWidth;
    float LandscapeFontSize;
    float LandscapeY;
    // The orientation whose layout the label has (0 before the first).
    int32_t LastOrientation;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> LinesRoutine;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> LayoutRoutine;
    // The lines played last.
    ScriptRuntime::Ref<LineList> playing;

private:
    void SetLabelText(const std::string& text);
    // The label's width (its height kept), font size and greatest font size, and its local y.
    void ApplyLayout(float width, float fontSize, float y);
    void StopRoutine(ScriptRuntime::Ref<NuvroEngine::Coroutine>& routine);
};
} // namespace Game::Map
