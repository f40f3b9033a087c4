#pragma once
// The framework's crash-report service, found with
// `Core::GetService<Veldane::Native::IFirebaseCrashlyticsService>()`; its implementation over the
// native crash-report plugin is a module of its own. Main thread only.
#include <cstdint>
#include <exception>
#include <string>

#include "framework/core/core_service.h"

namespace Veldane::Native {

class IFirebaseCrashlyticsService : public virtual ICoreService {
public:
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void SetCustomKey(const std::string& key, int32_t value) = 0;
    virtual void SetCustomKey(const std::string& key, float value) = 0;
    virtual void SetCustomKey(const std::string& key, bool value) = 0;
    virtual void LogMessage(const std::string& message) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void LogException(const std::exception& exception) = 0;
    virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
    virtual void CrashlyticsCrash() = 0;
};

}  // namespace Veldane::Native
