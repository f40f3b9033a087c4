#pragma once
// "java.net.URL", "java.io.InputStream", "java.io.InputStreamReader" and "java.io.BufferedReader":
// enough of them to read files inside the application package. A package address reads
// "jar:file://<package>!/assets/<path>"; the package is the engine's data path, or the file
// "base.apk" beside it (the name installed packages have), and the files are those of the
// engine's streaming-assets directory. The inner path may not climb out of that directory.
#include <vector>

#include "platform/java/java_bridge.h"

namespace platform::java {

std::vector<JavaClassDefinition> IoClasses();

}  // namespace platform::java
