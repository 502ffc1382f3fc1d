#pragma once
// Names of the shader parameters the engine supplies itself, in four groups; a name's
// index is its position in its group. Lookups accept aliases and array names.

inline constexpr int kBuiltinMatrixParamCount = 6;
inline constexpr int kBuiltinVectorParamCount = 121;
inline constexpr int kBuiltinCameraMatrixParamCount = 21;
inline constexpr int kBuiltinTextureParamCount = 25;

void InitBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();
bool FindBuiltinMatrixParam(const char* name, int* outIndex);
bool FindBuiltinVectorParam(const char* name, int* outIndex);
bool FindBuiltinCameraMatrixParam(const char* name, int* outIndex);
bool FindBuiltinTextureName(const char* name, int* outIndex);
int GetBuiltinVectorArraySize(int index);
int GetBuiltinCameraMatrixArraySize(int index);
// "<noninit>" for an index outside the group.
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinCameraMatrixParamName(int index);
const char* GetBuiltinTextureName(int index);
