// A writer killed with SIGKILL at any instant keeps every write it saw committed, and leaves a
// file the next open reads without complaint; a batch it was writing is stored whole or not at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/prefs/prefs_store.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace engine {
namespace {

using engine::testing::Numbered;
using engine::testing::TempDir;

// Far more than any round waits for, so the child is always killed part-way.
constexpr std::int32_t kMaxWrites = 1'000'000;

std::string Key(int round, std::int32_t i) {
    return Numbered(Numbered("r", round) + "-", i);
}
// Lengths vary so commits span different numbers of pages.
std::string Text(std::int32_t i) {
    return Numbered("value ", i) + std::string(static_cast<std::size_t>(i % 300), '.');
}

// Runs in the forked child: writes keys and reports each index once its write has returned.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& dir, int round, int fd) {
    PrefsStore store(dir);
    for (std::int32_t i = 0; i < kMaxWrites; ++i) {
        if (i % 2)
            store.SetString(Key(round, i), Text(i));
        else
            store.SetInt(Key(round, i), i);
        if (i % 97 == 0) store.DeleteKey(Key(round, i) + "-scratch");
        if (write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
    }
    _exit(0);
}

constexpr int kBatchSize = 6;

std::string BatchKey(int round, std::int32_t batch, int k) {
    return Numbered(Numbered(Numbered("b", round) + "-", batch) + "-", k);
}

// Batches of related keys, some nested, each reported once it has ended.
[[noreturn]] void WriteBatchesUntilKilled(const std::filesystem::path& dir, int round, int fd) {
    PrefsStore store(dir);
    for (std::int32_t b = 0; b < kMaxWrites; ++b) {
        store.BeginBatch();
        for (int k = 0; k < kBatchSize; ++k) {
            if (k == 2) store.BeginBatch();
            if (k % 2)
                store.SetString(BatchKey(round, b, k), Text(b));
            else
                store.SetInt(BatchKey(round, b, k), b);
            if (k == 3) store.EndBatch();
        }
        store.DeleteKey(BatchKey(round, b - 1, 0) + "-scratch");
        store.EndBatch();
        if (write(fd, &b, sizeof b) != static_cast<ssize_t>(sizeof b)) _exit(2);
    }
    _exit(0);
}

using Writer = void (*)(const std::filesystem::path&, int, int);

struct KillResult {
    std::int32_t lastReported = -1;
    bool killed = false;
};

// Forks a writer, kills it once it has reported `killAfter` writes, and returns the last write it reported.
KillResult RunAndKill(const std::filesystem::path& dir, int round, int killAfter,
                      Writer writer = WriteUntilKilled) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        writer(dir, round, fds[1]);
    }
    close(fds[1]);
    KillResult result;
    if (pid < 0) {
        close(fds[0]);
        return result;
    }

    std::vector<char> pending;
    bool sentKill = false;
    auto killChild = [&] {
        if (!sentKill) kill(pid, SIGKILL);
        sentKill = true;
    };
    if (killAfter == 0) killChild();
    for (;;) {
        // Bounded: a stuck child fails the test instead of hanging it.
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10'000) <= 0) {
            ADD_FAILURE() << "the writer stopped reporting";
            killChild();
            break;
        }
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the child is gone and the pipe is drained
        pending.insert(pending.end(), buffer, buffer + n);
        std::size_t whole = pending.size() / sizeof(std::int32_t) * sizeof(std::int32_t);
        if (whole) {
            std::memcpy(&result.lastReported, pending.data() + whole - sizeof(std::int32_t),
                        sizeof(std::int32_t));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
        }
        if (result.lastReported + 1 >= killAfter) killChild();
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return result;
}

TEST(PrefsKillTest, AKilledWriterLosesNoCommittedWriteAndCorruptsNothing) {
    TempDir dir;
    // Killed before the file exists, right after the first write, and past several WAL checkpoints.
    const int killPoints[] = {0, 1, 700, 2600};
    std::vector<std::int32_t> lastByRound;
    for (int round = 0; round < static_cast<int>(std::size(killPoints)); ++round) {
        KillResult result = RunAndKill(dir.path(), round, killPoints[round]);
        ASSERT_TRUE(result.killed) << "round " << round;
        EXPECT_GE(result.lastReported + 1, killPoints[round]);
        lastByRound.push_back(result.lastReported);

        LogCapture log;
        PrefsStore store(dir.path());
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_EQ(log.Count(LogType::Error), 0) << "round " << round;
        for (int r = 0; r <= round; ++r) {
            for (std::int32_t i = 0; i <= lastByRound[r]; ++i) {
                if (i % 2) {
                    ASSERT_EQ(store.GetString(Key(r, i), "missing"), Text(i)) << Key(r, i);
                } else {
                    ASSERT_EQ(store.GetInt(Key(r, i), -1), i) << Key(r, i);
                }
            }
        }
    }
}

TEST(PrefsKillTest, AKilledBatchIsStoredWholeOrNotAtAll) {
    TempDir dir;
    const int killPoints[] = {1, 300, 1500};
    for (int round = 0; round < static_cast<int>(std::size(killPoints)); ++round) {
        KillResult result = RunAndKill(dir.path(), round, killPoints[round], WriteBatchesUntilKilled);
        ASSERT_TRUE(result.killed) << "round " << round;

        LogCapture log;
        PrefsStore store(dir.path());
        EXPECT_EQ(log.Count(LogType::Error), 0) << "round " << round;
        for (std::int32_t b = 0; b <= result.lastReported; ++b)
            for (int k = 0; k < kBatchSize; ++k)
                ASSERT_TRUE(store.HasKey(BatchKey(round, b, k))) << b << " " << k;
        // The batch being written at the kill: every key or none.
        const std::int32_t next = result.lastReported + 1;
        int stored = 0;
        for (int k = 0; k < kBatchSize; ++k) stored += store.HasKey(BatchKey(round, next, k)) ? 1 : 0;
        EXPECT_TRUE(stored == 0 || stored == kBatchSize) << "batch " << next << " kept " << stored << " keys";
        EXPECT_FALSE(store.HasKey(BatchKey(round, next + 1, 0)));
    }
}

}  // namespace
}  // namespace engine
