#pragma once
// The lesson of the versus screen's item picker for a player with newly obtained items:
// the screen's figure picker goes grey, and once the screen reports a change the pointer
// marks the picker's slot, then (the list open) its first item, while the picker takes no
// other touch; the line-up panel's action button ends it. Its sequence is also a part of
// the first-battle lessons.

#include <cstdint>

#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Story/Tutorial/TutorialStep.h"

namespace Game::Story
{
class PvpItemLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "PvpItems";
    static constexpr const char* kSlotPromptKey = "PvpItemSlotPrompt";
    static constexpr const char* kItemPromptKey = "PvpItemPrompt";
    static constexpr const char* kStartText = "PvpItemLesson: the item picker lesson starts";
    static constexpr Sprite2D::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr Sprite2D::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

    void ctor();
    bool CanStart() override { return IsSituation(); }
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}

    // An open versus screen, no scene loading and a newly obtained item.
    static bool IsSituation();
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator RunSequence(bool logStart);
};
} // namespace Game::Story
