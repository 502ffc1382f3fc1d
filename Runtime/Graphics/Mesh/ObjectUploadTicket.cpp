/*
 * Picks the ticket by runtime type, texture first and then mesh, and downcasts only after the
 * matching type test has passed.
 */
#include "Runtime/Graphics/Mesh/ObjectUploadTicket.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"

AsyncUploadTicket GetUploadTicketOfObject(const Object* object)
{
    if (object == nullptr)
        return AsyncUploadTicket();
    if (object->Is<Texture>())
        return static_cast<const Texture*>(object)->GetPendingAsyncUpload();
    if (object->Is<Mesh>())
        return static_cast<const Mesh*>(object)->GetAsyncLoadRequest();
    return AsyncUploadTicket();
}
