#pragma once
// A count of the HTTP exchanges under way in the process: from the moment one is handed to a
// worker until its answer (or failure) is queued for delivery. Headless runs wait for the count to
// reach zero before they step a frame, so an exchange takes no simulated time and a run repeats
// exactly whatever the network's speed. Safe from any thread.
#include <chrono>
#include <cstddef>

namespace engine::net {

class ExchangesInFlight {
public:
    // Counts one exchange while it lives; moving passes the count on.
    class Token {
    public:
        Token() = default;
        ~Token() { Release(); }
        Token(Token&& other) noexcept : held(other.held) { other.held = false; }
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        void Release();
        bool Held() const { return held; }

    private:
        friend class ExchangesInFlight;
        bool held = false;
    };

    static Token Begin();
    static std::size_t Count();
    // Blocks until no exchange is in flight or `limit` has passed; true when none is.
    static bool WaitUntilNone(std::chrono::milliseconds limit);
};

}  // namespace engine::net
