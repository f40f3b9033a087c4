#pragma once
// "android.os.Bundle" (typed key/values: a getter of the wrong type answers its default, as
// Android does) and "java.util.HashMap" (any values), registered with the bridge at start.
#include <vector>

#include "platform/java/java_bridge.h"

namespace platform::java {

std::vector<JavaClassDefinition> CollectionClasses();

}  // namespace platform::java
