/*
 * Registers the grid-layout text component with the script runtime as a RichTextBase.
 */
#include "ScriptApi/RichText/Controls/TestMonospaceRichText.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(RichText::TestMonospaceRichText, RichText::RichTextBase, "Tests.dll", "RichText.Tests", "TestMonospaceRichText") {}
