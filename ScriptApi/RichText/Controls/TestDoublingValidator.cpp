/*
 * Registers the doubling validator with the script runtime as a RichInputValidator, listing no
 * fields.
 */
#include "ScriptApi/RichText/Controls/TestDoublingValidator.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(RichText::TestDoublingValidator, RichText::RichInputValidator, "Tests.dll", "RichText.Tests", "TestDoublingValidator")
{
}
