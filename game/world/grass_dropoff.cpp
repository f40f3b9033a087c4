/*
 * Holds the out-of-line destructor of the drop-off base, nothing more.
 */
#include "game/world/grass_dropoff.h"

GrassDropoff::~GrassDropoff() = default;
