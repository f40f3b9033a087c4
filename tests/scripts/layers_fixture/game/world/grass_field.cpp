#include "game/world/grass_field.h"

#include "engine/core/game_object.h"
#include "game/screens/hud.h"
