#pragma once
// The JSON transfer kinds of script fields: the handler tables of the read and write
// kinds, the reading and writing of a whole script object, and their registration with the script host.

#include "Runtime/BaseClasses/ScriptingTypes.h"

class JsonReadTransfer;
class JsonWriteTransfer;
struct NovaScriptCache;
struct ScriptFieldOpListSet;
struct ScriptTransferHandlerTable;

void BuildJsonReadHandlerTable(ScriptTransferHandlerTable& table);
void BuildJsonWriteHandlerTable(ScriptTransferHandlerTable& table);
// Writes the serialized fields of a script object as members of the transfer's current
// node, with the class cache's op list when it has one, else with a list built for the
// call.
void WriteScriptObjectToJson(JsonWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, NovaScriptCache* cache);

// Fills the serialized fields of a script object from the members of the reader's
// current node (the document's root at first), the class's name keying former member
// names; with the cache's op list when it has one, else with a list built for the call.
void ReadScriptObjectFromJson(JsonReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, NovaScriptCache* cache);

// Builds and registers the JSON kinds' tables (run after every domain start's built-in
// tables), and adds their op lists to every class's set. Both join at module start.
void RegisterJsonTransferHandlers();
void BuildJsonOpLists(ScriptingClassPtr klass, ScriptFieldOpListSet& set, bool& issued);
