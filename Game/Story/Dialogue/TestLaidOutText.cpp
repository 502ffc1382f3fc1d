/*
 * Registers the test text as a script class, with no members listed.
 */
#include "Game/Story/Dialogue/TestLaidOutText.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Story::TestLaidOutText, RichText::RichTextBase, "Tests.dll", "Game.Story.Tests", "TestLaidOutText") {}
