/*
 * Records the body of each request posted to the two routes and answers with whatever reply the
 * test has set. SetUp registers the routes, a test scripts its replies and calls Launch, then
 * reads the recorded bodies or counts log lines. The server must be running before Launch, which
 * puts its address into the configuration. Handlers run on the server's threads, so bodies and
 * replies are shared under one mutex.
 */
#pragma once
// The cross-promotion service with the promotion server's source, against a loopback promotion
// server whose "api/queue" and "api/event" answers a test scripts. Consent decisions are stored
// before the launch, as a previous run of the game would have left them.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/crosspromo/cross_promo_environment.h"

namespace Veldane::testing {

class ZeltEnvironment : public CrossPromoEnvironment {
protected:
    void SetUp() override {
        CrossPromoEnvironment::SetUp();
        server.Post("/api/queue", [this](const httplib::Request& req, httplib::Response& res) {
            std::function<void(httplib::Response&)> reply;
            {
                std::lock_guard lock(bodiesMutex);
                queueBodies.push_back(req.body);
                // Copied under the lock but called after it is released, so a reply may itself use
                // the fixture's accessors without locking the mutex twice. With no reply set,
                // httplib answers 200 with an empty body.
                reply = queueReply;
            }
            if (reply) reply(res);
        });
        server.Post("/api/event", [this](const httplib::Request& req, httplib::Response& res) {
            std::function<void(httplib::Response&)> reply;
            {
                std::lock_guard lock(bodiesMutex);
                eventBodies.push_back(req.body);
                reply = eventReply;
            }
            if (reply) reply(res);
        });
    }

    // Starts (or restarts) the game with the promotion server's source; `zelt` adds members to its node.
    void Launch(const std::string& zelt = "", const std::string& crossPromo = "") {
        // Both arguments are pasted in after an existing member, so non-empty text must begin with
        // a comma. The service address has a path and a query, while the routes sit at the root.
        const std::string nodes =
            std::string(kStandardMetadata) + "," + kStandardConsent +
            R"(, "CrossPromo": {"waterfallsSource": "Veldane.CrossPromo.Zelt.ZeltWaterfallSource")" +
            crossPromo + R"(}, "CrossPromo.Zelt": {"serviceUrl": ")" + Url("/base/path?key=1") + R"(")" +
            zelt + "}";
        if (launched)
            Relaunch(nodes);
        else
            Start(nodes);
        launched = true;
        ASSERT_EQ(started, 1);
    }

    std::vector<std::string> QueueBodies() {
        std::lock_guard lock(bodiesMutex);
        return queueBodies;
    }
    std::vector<std::string> EventBodies() {
        std::lock_guard lock(bodiesMutex);
        return eventBodies;
    }
    void ClearBodies() {
        std::lock_guard lock(bodiesMutex);
        queueBodies.clear();
        eventBodies.clear();
    }
    void ReplyToQueue(std::function<void(httplib::Response&)> reply) {
        std::lock_guard lock(bodiesMutex);
        queueReply = std::move(reply);
    }
    void ReplyToEvents(std::function<void(httplib::Response&)> reply) {
        std::lock_guard lock(bodiesMutex);
        eventReply = std::move(reply);
    }
    int LogCount(const std::string& prefix) {
        int count = 0;
        for (const auto& message : log.Messages())
            if (message.text.rfind(prefix, 0) == 0) ++count;
        return count;
    }

    static constexpr const char* kDeviceIdfa = "6f1c2a4e-93b5-4d7e-8a20-5b3c9e7d1f42";
    static constexpr const char* kZeroIdfa = "00000000-0000-0000-0000-000000000000";

    bool launched = false;
    // Guards the reply functions as well as the recorded bodies.
    std::mutex bodiesMutex;
    std::vector<std::string> queueBodies, eventBodies;
    std::function<void(httplib::Response&)> queueReply, eventReply;
};

}  // namespace Veldane::testing
