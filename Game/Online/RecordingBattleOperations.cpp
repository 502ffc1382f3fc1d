#include "Game/Online/RecordingBattleOperations.h"
