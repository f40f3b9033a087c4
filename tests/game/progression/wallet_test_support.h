#pragma once
// The wallet tests' world: the progression fixture plus a wallet with the earnings power-up, a
// phone-sized screen and the game-analytics journal to read resource and design events from.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "game/progression/currency_manager.h"
#include "game/progression/powerup_details.h"
#include "game/progression/upgrade_manager.h"
#include "game/world/game_manager.h"
#include "game/world/power_up.h"
#include "platform/gameanalytics/game_analytics_sdk.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {

// One game-analytics resource event: flow, currency, amount, item id.
struct ResourceRecord {
    std::string flow, currency;
    float amount = 0.f;
    std::string itemId;
    bool operator==(const ResourceRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ResourceRecord& r) {
    return os << r.flow << " " << r.amount << " " << r.currency << " " << r.itemId;
}

class WalletTest : public ProgressionTest {
protected:
    WalletTest() { engine::Screen::Set(1080, 1920); }

    CurrencyManager* MakeWallet() {
        engine::GameObject* go = Dormant("CurrencyManager");
        auto* wallet = go->AddComponent<CurrencyManager>();
        auto details = std::make_shared<PowerupDetails>();
        details->powerUpType = PowerUpType::Cash;
        wallet->earningsPowerupDetail = details;
        go->SetActive(true);
        return wallet;
    }

    static std::vector<ResourceRecord> ResourceEvents() {
        std::vector<ResourceRecord> out;
        for (const auto& call :
             platform::gameanalytics::GameAnalyticsSdk::Calls().CallsTo("NewResourceEvent"))
            out.push_back({call.args.at(0).AsString(), call.args.at(1).AsString(), call.args.at(2).AsFloat(),
                           call.args.at(4).AsString()});
        return out;
    }
    static int DesignEvents() {
        return platform::gameanalytics::GameAnalyticsSdk::Calls().Count("NewDesignEvent");
    }
};

}  // namespace progression::testing
