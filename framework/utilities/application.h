#pragma once
// The storage paths and batch-mode flag, copied from the engine once before the first scene loads
// (`CacheRuntimeValues`), so path helpers can read them from worker threads.
#include <string>

namespace Veldane::Orvin {

class Application {
public:
    static void CacheRuntimeValues();
    // Registers `CacheRuntimeValues` to run before the first scene loads.
    static void InstallLoadHook();

    static std::string DataPath();
    static std::string PersistentDataPath();
    static std::string TemporaryCachePath();
    static std::string StreamingAssetsPath();
    // A run without a display or player (the headless program).
    static bool IsBatchMode();
    static void SetBatchMode(bool value);
};

}  // namespace Veldane::Orvin
