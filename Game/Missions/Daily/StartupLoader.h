#pragma once
// The first scene's loader: it reads the saved game, starts the player data, makes sure a
// daily mission exists and loads the first playing scene. A save that cannot be read
// keeps the player in the loading scene with the error panel; the game never starts on
// default data then. Beside it, two text components that show their text through the
// Arabic shaping.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace Game::Missions::Daily
{
// The error panel's two texts.
class StartupErrorPanel : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::TextMesh> titleText;
    ScriptRuntime::Ref<NuvroEngine::TextMesh> messageText;
};

class StartupLoader : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kFirstScene = "DistrictMap";
    static constexpr const char* kVersionLogPrefix = "Nuvro version ";
    static constexpr const char* kErrorTitleKey = "startup_error_title";
    static constexpr const char* kErrorMessageKey = "startup_error_message";

    // The loader of the running scene, or none.
    static ScriptRuntime::Ref<StartupLoader> Instance();

    void Awake();
    void OnDestroy();
    ScriptRuntime::IEnumerator Start();
    void OnLoadFailed();

    ScriptRuntime::Ref<StartupErrorPanel> errorPanel;
    bool loadFailed;
};

// A text mesh and a legacy GUI text whose text is shaped for display when they start:
// optionA keeps the Arabic vowel marks, optionB writes Eastern Arabic digits.
class ShapedTextMesh : public NuvroEngine::NovaBehaviour
{
public:
    // Both options on.
    void ctor();
    void Start();
    // The text as it is shown.
    ScriptRuntime::Ref<System::String> ShapedText() const;

    ScriptRuntime::Ref<System::String> text;
    bool optionA;
    bool optionB;
};

class ShapedGuiText : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void Start();
    ScriptRuntime::Ref<System::String> ShapedText() const;

    ScriptRuntime::Ref<System::String> text;
    bool optionA;
    bool optionB;
};
} // namespace Game::Missions::Daily
