#pragma once
// The framework with the cross-promotion service on the simulated phone, a loopback server for
// creatives, the promotion server and tracking addresses, a recording URL opener, the player
// activity (for the installed-app filter) and short exchange time-outs.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "crosspromo/service/cross_promo_service.h"
#include "crosspromo/service/promo_http.h"
#include "crosspromo/service/register_cross_promo_types.h"
#include "crosspromo/zelt/register_zelt_types.h"
#include "engine/net/url_opener.h"
#include "engine/prefs/player_prefs.h"
#include "platform/java/player_activity.h"
#include "tests/framework/assets/assets_environment.h"

namespace Veldane::testing {

class CrossPromoEnvironment : public AssetsEnvironment {
protected:
    void SetUp() override {
        AssetsEnvironment::SetUp();
        RegisterCrossPromoTypes();
        RegisterZeltTypes();
        activity = platform::java::PlayerActivity::Install({});
        engine::UrlOpener::ClearOpenedUrls();
        engine::UrlOpener::SetLauncher([](const std::string&) { return true; });
        CrossPromo::PromoHttp::ExchangeTimeoutSeconds = 2;
        engine::Application::SetIdentity("com.veldane.mower", "1.0");
    }
    void TearDown() override {
        AssetsEnvironment::TearDown();
        engine::UrlOpener::SetLauncher({});
        platform::java::PlayerActivity::Uninstall();
        CrossPromo::PromoHttp::ExchangeTimeoutSeconds = 30;
    }

    // A stored consent decision, read by the consent service at start (1 granted, 2 denied).
    static void StoreConsent(const char* type, int status) {
        engine::PlayerPrefs::SetInt(std::string("consent_status_") + type, status);
    }

    std::shared_ptr<CrossPromo::CrossPromoService> CrossPromo() {
        return std::dynamic_pointer_cast<CrossPromo::CrossPromoService>(
            Service<CrossPromo::ICrossPromoService>());
    }

    // Counts requests by path; a test adds the routes it needs before StartServer.
    void Count(const std::string& path) {
        std::lock_guard lock(hitsMutex);
        ++hits[path];
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(hitsMutex);
        return hits[path];
    }
    void ServeFile(const std::string& path, const std::string& type = "video/mp4") {
        server.Get(path, [this, path, type](const httplib::Request&, httplib::Response& res) {
            Count(path);
            res.set_content("creative " + path, type);
        });
    }

    std::shared_ptr<platform::java::PlayerActivity> activity;
    std::mutex hitsMutex;
    std::map<std::string, int> hits;
};

}  // namespace Veldane::testing
