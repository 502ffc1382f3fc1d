/*
 * Registers the recording component with the script runtime, with no members listed.
 */
#include "ScriptApi/RichText/RecordingRichText.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(RichText::RecordingRichText, RichText::RichTextBase, "Tests.dll", "RichText.Tests", "RecordingRichText") {}
