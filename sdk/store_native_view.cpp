/*
 * Gives both store-page calls empty bodies, so callers need no platform check.
 */
#include "sdk/store_native_view.h"

namespace Quorvel::HyperCasual {

void StoreNativeView::ShowAppInStore(const std::string&) {}
void StoreNativeView::ShowAppInStoreOriented(const std::string&, bool) {}

}  // namespace Quorvel::HyperCasual
