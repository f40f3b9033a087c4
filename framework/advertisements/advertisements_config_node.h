#pragma once
// Node "ads": a substitute answer for the engine's editor. The running system does not read it.
#include "framework/advertisements/advertising_identifier_status.h"
#include "framework/core/config/config_node.h"

namespace Veldane::Advertisements {

class AdvertisementsConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* kKey = "ads";
    static constexpr const char* kAssetName = "Advertisements Config Node";
    std::string Key() const override { return kKey; }

    // A fresh random identifier, no error, supported.
    AdvertisementsConfigNode();

    AdvertisingIdentifierStatus editorAdvertisementIdentifierStatus;
};

}  // namespace Veldane::Advertisements
