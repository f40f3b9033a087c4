#pragma once
// Opening an app's store page from inside the app; this platform has no such view, so both
// calls do nothing.
#include <string>

namespace Quorvel::HyperCasual {

class StoreNativeView {
public:
    static void ShowAppInStore(const std::string& appId);
    static void ShowAppInStoreOriented(const std::string& appId, bool landscape);
};

}  // namespace Quorvel::HyperCasual
