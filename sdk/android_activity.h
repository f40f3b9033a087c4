#pragma once
// The engine's current Android activity, read from the player class's static field as the
// engine's own Java side exposes it. Raises platform::java::JavaException when the player is
// absent, like every other bridge call.
#include "platform/java/java_value.h"

namespace Quorvel::HyperCasual {

platform::java::JavaObject CurrentActivity();

}  // namespace Quorvel::HyperCasual
