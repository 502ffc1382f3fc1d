#pragma once
// Test support: the text of a tutorial pointer that logs each text it is given, with the
// pointer showing it, in the order shown across every pointer of the test.

#include <string>
#include <utility>
#include <vector>

#include "Game/Story/Tutorial/TutorialPointer.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace Game::Story
{
class TestPointerText : public RichText::RecordingRichText
{
public:
    struct Shown
    {
        ScriptRuntime::Ref<TutorialPointer> pointer;
        std::string text;
    };
    static std::vector<Shown>& Log();

    void set_text(ScriptRuntime::Ref<System::String> value) override;
};
} // namespace Game::Story
