#pragma once
// The framework on the simulated phone with the asset service, and a loopback HTTP server whose
// routes a test sets. `PumpNetwork` steps frames until a condition holds, letting every exchange
// in flight finish before each frame, so the frame a download lands in does not depend on speed.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "engine/core/asset_bundle.h"
#include "engine/net/exchanges_in_flight.h"
#include "framework/assets/register_assets_types.h"
#include "framework/utilities/application.h"
#include "tests/framework/metadata/core_environment.h"

namespace Veldane::testing {

class AssetsEnvironment : public CoreEnvironment {
protected:
    void SetUp() override {
        CoreEnvironment::SetUp();
        // The framework's copy of the storage paths must follow this test's data directory.
        Orvin::Application::CacheRuntimeValues();
        RegisterAssetsTypes();
    }
    void TearDown() override {
        // What the framework said explains most failures of a whole launch.
        if (HasFailure())
            for (const auto& message : log.Messages()) std::cerr << "  log: " << message.text << "\n";
        StopServer();
        CoreEnvironment::TearDown();
    }

    // Routes must be added before the first call.
    void StartServer() {
        // A connection kept alive would hold the server's stop for its whole keep-alive time.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        serverThread = std::thread([this] { server.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
    void StopServer() {
        if (!serverThread.joinable()) return;
        server.stop();
        serverThread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    bool PumpNetwork(const std::function<bool()>& done, int frames = 200, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine::net::ExchangesInFlight::WaitUntilNone(std::chrono::seconds(20));
            engine::AssetBundle::WaitForPendingLoads(std::chrono::seconds(20));
            WaitForPlugins();
            runtime->Step(dt);
        }
        return done();
    }

    httplib::Server server;
    int port = 0;
    std::thread serverThread;
};

}  // namespace Veldane::testing
