#pragma once
// Matrix4x4f for code that also sees the storage's TransformType. The math library's
// header declares its own TransformType with the same enumerators; until the two are
// one type, its copy is included here under other names so both can meet in one file.

#define TransformType MatrixTransformType
#define kNoScaleTransform kMatrixNoScaleTransform
#define kUniformScaleTransform kMatrixUniformScaleTransform
#define kNonUniformScaleTransform kMatrixNonUniformScaleTransform
#include "Runtime/Math/Matrix4x4.h"
#undef TransformType
#undef kNoScaleTransform
#undef kUniformScaleTransform
#undef kNonUniformScaleTransform
