#pragma once
#include "game/world/grass_field.h"
