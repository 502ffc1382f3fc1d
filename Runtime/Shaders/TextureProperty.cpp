/*
 * Fills a texture property's record, reporting a dimension mismatch but storing the texture all
 * the same.
 */
#include "Runtime/Shaders/TextureProperty.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* DimensionName(int dimension)
{
    // Indexed by ShaderTextureDimension: 4 gives "cubemap", 7 gives "Invalid".
    static const char* const kNames[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    return dimension >= 0 && dimension <= 6 ? kNames[dimension] : "Invalid";
}
}

namespace TextureProperty
{
void Assign(TexturePropertyValue& record, ShaderTextureID id, int dimension, int value, int flag, int32_t propertyName)
{
    record.textureID = id;
    record.dimension = dimension;
    // Clearing with id 0 and dimension 0 is never an error. A cubemap (4) on a 2D property (2) is
    // reported, on an "any" property (1) not.
    if ((id != 0 || dimension != 0) && record.declaredDimension != kShaderTexDimAny && record.declaredDimension != dimension)
    {
        ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                 DimensionName(dimension), DimensionName(record.declaredDimension),
                                 FastPropertyName::GetName(propertyName))
                        .c_str());
    }
    record.value = value;
    record.flag = flag == 1 ? 1 : 0;
}
}
