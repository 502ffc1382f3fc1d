/*
 * Runs the subtitle panel with two coroutines that a play starts side by side: one walks the timed
 * lines and writes the label, the other polls the screen's orientation and lays the label out.
 * They meet in the LayoutRoutine field, through which the line walk stops the layout routine when
 * it ends. A play by name only finds the track's lines and hands them to the play by list. A
 * missing label is skipped wherever it would be written, so the timing runs without one.
 */
#include "Game/Map/SubtitlePanel.h"

#include <utility>

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "Game/Map/SubtitleTrack.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

void SubtitlePanel::ctor()
{
    PortraitWidth = 8.5f;
    PortraitFontSize = 7.0f;
    PortraitY = -6.5f;
    LandscapeWidth = 20.0f;
    LandscapeFontSize = 8.0f;
    LandscapeY = -8.0f;
}

void SubtitlePanel::Play(Ref<LineList> lines)
{
    // Done before the null check, so that a play of no lines clears the text too; earlier lines
    // still running write theirs again on the next frame they are due.
    SetLabelText("");
    if (lines == nullptr)
        return;
    playing = lines;
    // The old walk is stopped before the new one starts: two at once would both write the label,
    // and the first to end would stop the other's layout routine.
    StopRoutine(LinesRoutine);
    LinesRoutine = StartCoroutine(ShowLines(std::move(lines)));
    StopRoutine(LayoutRoutine);
    LayoutRoutine = StartCoroutine(FollowOrientation());
}

void SubtitlePanel::Play(Ref<System::String> name)
{
    const Ref<System::String> path = System::String::New(kTrackFolder + System::String::Utf8Of(name));
    Ref<SubtitleTrack> track = NuvroEngine::AsCast<SubtitleTrack>(NuvroEngine::Resources::Load(path).Get());
    // Track and list can each be null; both cases end in the list overload's early return.
    Play(track != nullptr ? track->lines : nullptr);
}

ScriptRuntime::IEnumerator SubtitlePanel::ShowLines(Ref<LineList> lines)
{
    // When the walk resumes, Play has stored both routines, so that even an empty list, which ends
    // right here, finds the LayoutRoutine it has to stop.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    const float start = NuvroEngine::Time::time();
    const int32_t count = lines->Count();
    // The list is read again each frame: a line taken out while it runs ends the walk.
    for (int32_t index = 0; index < count && index < lines->Count();)
    {
        const float elapsed = NuvroEngine::Time::time() - start;
        const Ref<SubtitleLine> line = (*lines)[index];
        if (line == nullptr)
            ++index;
        else if (elapsed >= line->startTime && elapsed <= line->endTime)
            SetLabelText(Core::LocalizationService::GetText(System::String::Utf8Of(line->textKey)));
        else if (elapsed > line->endTime)
        {
            // The next line is looked at one frame later at the earliest. With lines of 0 to 2 and
            // 2 to 4 seconds and frames of 0.25, the label is empty at 2.25 and shows the second
            // line at 2.5.
            ++index;
            SetLabelText("");
        }
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
    StopRoutine(LayoutRoutine);
    LinesRoutine = nullptr;
}

ScriptRuntime::IEnumerator SubtitlePanel::FollowOrientation()
{
    co_yield nullptr;
    for (;;)
    {
        const NuvroEngine::ScreenOrientation orientation = NuvroEngine::Screen::orientation();
        const int32_t value = static_cast<int32_t>(orientation);
        // Any other orientation, such as face up, leaves LastOrientation alone: landscape, face up
        // and the same landscape again applies no layout. Portrait to upside down applies the
        // portrait values once more.
        if (value != LastOrientation)
        {
            if (orientation == NuvroEngine::ScreenOrientation::Portrait || orientation == NuvroEngine::ScreenOrientation::PortraitUpsideDown)
            {
                LastOrientation = value;
                ApplyLayout(PortraitWidth, PortraitFontSize, PortraitY);
            }
            else if (orientation == NuvroEngine::ScreenOrientation::LandscapeLeft || orientation == NuvroEngine::ScreenOrientation::LandscapeRight)
            {
                LastOrientation = value;
                ApplyLayout(LandscapeWidth, LandscapeFontSize, LandscapeY);
            }
        }
        co_yield nullptr;
    }
}

void SubtitlePanel::SetLabelText(const std::string& text)
{
    if (Label != nullptr)
        Label->set_text(System::String::New(text));
}

void SubtitlePanel::ApplyLayout(float width, float fontSize, float y)
{
    if (Label == nullptr)
        return;
    if (NuvroEngine::RectTransform* rect = Label->rectTransform(); rect != nullptr)
        rect->set_sizeDelta(NuvroEngine::Vector2{width, rect->sizeDelta().y});
    Label->set_fontSize(fontSize);
    Label->set_fontSizeMax(fontSize);
    Ref<NuvroEngine::Transform> place = Label->transform();
    const NuvroEngine::Vector3 at = place->localPosition();
    place->set_localPosition(NuvroEngine::Vector3{at.x, y, at.z});
}

void SubtitlePanel::StopRoutine(Ref<NuvroEngine::Coroutine>& routine)
{
    if (routine != nullptr)
        StopCoroutine(routine);
    routine = nullptr;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::SubtitlePanel, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "SubtitlePanel")
{
    using Game::Map::SubtitlePanel;
    c.Field("Label", &SubtitlePanel::Label);
    c.Field("PortraitWidth", &SubtitlePanel::PortraitWidth);
    c.Field("PortraitFontSize", &SubtitlePanel::PortraitFontSize);
    c.Field("PortraitY", &SubtitlePanel::PortraitY);
    c.Field("LandscapeWidth", &SubtitlePanel::LandscapeWidth);
    c.Field("LandscapeFontSize", &SubtitlePanel::LandscapeFontSize);
    c.Field("LandscapeY", &SubtitlePanel::LandscapeY);
    c.Field("LastOrientation", &SubtitlePanel::LastOrientation);
    c.Field("LinesRoutine", &SubtitlePanel::LinesRoutine, ScriptRuntime::kFieldNotSerialized);
    c.Field("LayoutRoutine", &SubtitlePanel::LayoutRoutine, ScriptRuntime::kFieldNotSerialized);
    c.Field("playing", &SubtitlePanel::playing, ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &SubtitlePanel::ctor);
    // Play is overloaded, so each registration needs the cast to pick its signature.
    c.Method("Play", static_cast<void (SubtitlePanel::*)(ScriptRuntime::Ref<SubtitlePanel::LineList>)>(&SubtitlePanel::Play));
    c.Method("Play", static_cast<void (SubtitlePanel::*)(ScriptRuntime::Ref<System::String>)>(&SubtitlePanel::Play));
    c.Method("ShowLines", &SubtitlePanel::ShowLines);
    c.Method("FollowOrientation", &SubtitlePanel::FollowOrientation);
}
