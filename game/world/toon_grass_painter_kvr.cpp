/*
 * Gives the painter, a plain data component, its out-of-line destructor.
 */
#include "game/world/toon_grass_painter_kvr.h"

ToonGrassPainter_KVR::~ToonGrassPainter_KVR() = default;
