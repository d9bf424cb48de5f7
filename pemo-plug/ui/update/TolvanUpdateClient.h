#pragma once

#include "Fetcher.h"
#include "UpdateClient.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace pemo::ui::update
{
// Asks the maker's update service for releases newer than this build. Each check runs on a
// worker thread the client owns; the result is published whole under a mutex. Destroying the
// client cancels a running fetch and joins the worker, and that check publishes nothing.
class TolvanUpdateClient final : public UpdateClient
{
public:
    struct Config
    {
        std::string baseUrl; // the service's https origin
        std::string productSlug;
        std::string currentVersion;
    };

    TolvanUpdateClient (Config config, Fetcher fetcher);
    ~TolvanUpdateClient() override;

    void checkOnce() override;
    void checkNow() override;
    UpdateStatus getStatus() const override;
    std::string currentVersion() const override;

    // baseUrl without trailing slashes + "/api/versions/" + slug + "/" + version.
    static std::string makeCheckUrl (const Config& config);

private:
    void startCheck();
    void runCheck();
    int checkOutcome (std::vector<Release>& releases);
    void setResult (int newState, std::vector<Release> newReleases);

    const std::string baseUrl;
    const std::string slug;
    const std::string version;
    const Fetcher fetcher;

    mutable std::mutex mutex;
    int state = UpdateStatus::notChecked;
    std::vector<Release> releases;

    bool started = false; // message thread only
    std::atomic<bool> running { false };
    std::atomic<bool> stopRequested { false };
    std::thread worker;

    TolvanUpdateClient (const TolvanUpdateClient&) = delete;
    TolvanUpdateClient& operator= (const TolvanUpdateClient&) = delete;
};
} // namespace pemo::ui::update
