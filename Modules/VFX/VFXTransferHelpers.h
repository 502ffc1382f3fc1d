#pragma once
// Field helpers shared by the module's stored forms: property name ids stored as their
// text (curves and gradients go through the fields' own TransferMemberValue).

#include <type_traits>

#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/PropertyNameTransfer.h"

