/*
 * Keeps one process-wide count behind a mutex: Begin raises it, releasing a held token lowers it,
 * and the release that brings it to zero wakes every thread blocked in WaitUntilNone.
 */
#include "engine/net/exchanges_in_flight.h"

#include <condition_variable>
#include <mutex>

namespace engine::net {

namespace {
std::mutex mutex;
std::condition_variable none;
std::size_t count = 0;
}  // namespace

ExchangesInFlight::Token& ExchangesInFlight::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        Release();
        held = other.held;
        other.held = false;
    }
    return *this;
}

void ExchangesInFlight::Token::Release() {
    if (!held) return;
    // Clearing the flag first makes a second Release, or the destructor after it, do nothing, so a
    // token lowers the count once.
    held = false;
    std::lock_guard lock(mutex);
    if (--count == 0) none.notify_all();
}

ExchangesInFlight::Token ExchangesInFlight::Begin() {
    Token token;
    std::lock_guard lock(mutex);
    ++count;
    token.held = true;
    return token;
}

std::size_t ExchangesInFlight::Count() {
    std::lock_guard lock(mutex);
    return count;
}

bool ExchangesInFlight::WaitUntilNone(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return none.wait_for(lock, limit, [] { return count == 0; });
}

}  // namespace engine::net
