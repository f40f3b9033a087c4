#pragma once
// The platform's answer to an advertising-identifier query: the identifier and the plugin's error
// text as received. `IsSupported` says whether the platform has such an identifier at all.
#include <string>

namespace Veldane::Advertisements {

class IAdvertisingIdentifierStatus {
public:
    virtual ~IAdvertisingIdentifierStatus() = default;
    virtual bool IsSupported() const = 0;
    virtual const std::string& AdvertisingIdentifier() const = 0;
    virtual const std::string& ErrorMessage() const = 0;
};

class AdvertisingIdentifierStatus : public IAdvertisingIdentifierStatus {
public:
    AdvertisingIdentifierStatus() = default;
    AdvertisingIdentifierStatus(std::string advertisingIdentifier, std::string errorMessage, bool isSupported)
        : advertisingIdentifier(std::move(advertisingIdentifier)),
          errorMessage(std::move(errorMessage)),
          isSupported(isSupported) {}

    bool IsSupported() const override { return isSupported; }
    const std::string& AdvertisingIdentifier() const override { return advertisingIdentifier; }
    const std::string& ErrorMessage() const override { return errorMessage; }
    void SetIsSupported(bool value) { isSupported = value; }
    void SetAdvertisingIdentifier(std::string value) { advertisingIdentifier = std::move(value); }
    void SetErrorMessage(std::string value) { errorMessage = std::move(value); }

    // Serialized fields, in order.
    std::string advertisingIdentifier;
    std::string errorMessage;
    bool isSupported = false;
};

}  // namespace Veldane::Advertisements
