#include "framework/json/json.h"
#include "game/screens/hud.h"
