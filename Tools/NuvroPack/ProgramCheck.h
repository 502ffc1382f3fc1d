#pragma once
// Compiles the bundle's OpenGL ES programs when the bundle is written, so that a program
// the device would refuse (and draw in magenta) is refused here instead. Each program
// text is split into its stages as the OpenGL ES device splits it, and the vertex and
// fragment stages are compiled and linked on an OpenGL ES 3 context of the EGL stand-in
// (which also takes OpenGL ES 2 programs). Metal programs are not compiled.

#include <string>

struct BundleDescription;

enum ProgramCheckResult
{
    kProgramsCompile,
    kProgramFails,
    // No OpenGL ES context can be made on this machine: nothing was compiled.
    kProgramsUnchecked,
};

// The programs are the built-in shaders', the cube's (cube-shader-source) and the
// bundle's own shader's (shader-source). On a failure, error names where the program
// comes from (the description's program file, or the built-in shader) and the compiler's line, whose line number counts the file's
// lines (where the stage compiled from the whole text fails too):
//   "CubeShader.glsl: the FRAGMENT stage does not compile: 0:25(49): error: ..."
// With no context, error says why.
ProgramCheckResult CheckBundlePrograms(const BundleDescription& description, std::string& error);

// One program text; origin names it in the message.
ProgramCheckResult CheckGlslProgram(const std::string& text, const std::string& origin, std::string& error);
