/*
 * Defines the type record of the legacy text asset class and registers it under ID 109.
 */
#include "Runtime/Shaders/Legacy/CGProgram.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"

TypeRecord CGProgram::s_Type;

void RegisterCGProgramClass()
{
    RegisterObjectClass({&CGProgram::s_Type, TextAsset::GetTypeStatic(), "CGProgram", "", "Core", 109, sizeof(CGProgram), &ProduceObjectOfType<CGProgram>});
}
