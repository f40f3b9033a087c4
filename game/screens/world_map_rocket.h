#pragma once
// Part of the older progression map's family, kept for authored screens: it has no behaviour
// and no scene places it.
#include "engine/core/component.h"

class WorldMapRocket : public engine::Component {};
