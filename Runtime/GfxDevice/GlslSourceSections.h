#pragma once
// Text helpers of GLSL program set-up. A compiled GLSL program arrives as one text in
// which each stage's code sits in "#ifdef VERTEX" ... "#endif" blocks (likewise FRAGMENT,
// GEOMETRY, HULL, DOMAIN) around code that all stages share. Uniforms that are members
// of arrays of structs inside uniform blocks are named "items[3].color" or
// "itemsArray.color".

#include "Runtime/Utilities/CoreString.h"

// The bodies of all top-level "#ifdef <macro>" blocks, joined in source order. When
// `remainder` is given it receives the source without those blocks. A block without its
// "#endif" is not extracted and stays in the remainder.
core::string ExtractIfdefBlocks(const char* macro, const core::string& source, core::string* remainder);

// 0 when the name is not a struct member (nothing written). 1 when it is: either the
// struct name, member name and element index are set, or `error` says why not.
int ParseStructParameterName(const char* name, core::string& structName, core::string& memberName, int& index, core::string& error);
