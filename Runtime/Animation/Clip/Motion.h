#pragma once
// Motion: the base of assets the animator plays. It keeps the links to the objects that
// use it (they receive its engine messages) and the list of dependants, the cachers of
// its runtime data, which it calls with 0 when that data is cleared and with 1 when it
// is destroyed.

#include <cstdint>

#include "Runtime/Animation/DependantList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Motion : public NamedObject
{
public:
    Motion(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    virtual float GetLength() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    virtual float GetApparentSpeed() const = 0;
    virtual bool IsHumanMotion() const = 0;
    virtual bool IsLooping() const = 0;
    virtual bool IsLegacy() const = 0;
    // Links the user's list and the motion's in both directions.
    virtual void AddObjectUser(UserList& user) { UserList::AddBidirectional(m_UserList, user); }

    kolvex::DependantList& GetDependants() { return m_Dependants; }
    void NotifyDependents(int reason) { m_Dependants.Notify(reason); }
    // Destruction: the user links go, then every dependant hears 1 and is cut.
    void DetachDependents();
    UserList& GetUserList() { return m_UserList; }

protected:
    UserList m_UserList;
    kolvex::DependantList m_Dependants;
};
