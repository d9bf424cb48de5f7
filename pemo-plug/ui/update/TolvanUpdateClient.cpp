#include "TolvanUpdateClient.h"

#include "VersionList.h"

namespace pemo::ui::update
{
TolvanUpdateClient::TolvanUpdateClient (Config config, Fetcher fetcherToUse)
    : baseUrl (std::move (config.baseUrl)),
      slug (std::move (config.productSlug)),
      version (std::move (config.currentVersion)),
      fetcher (std::move (fetcherToUse))
{
}

TolvanUpdateClient::~TolvanUpdateClient()
{
    stopRequested = true;
    if (worker.joinable())
        worker.join();
}

std::string TolvanUpdateClient::makeCheckUrl (const Config& config)
{
    auto url = config.baseUrl;
    while (! url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/api/versions/" + config.productSlug + "/" + config.currentVersion;
}

void TolvanUpdateClient::checkOnce()
{
    if (started)
        return;
    started = true;
    startCheck();
}

void TolvanUpdateClient::checkNow()
{
    if (running)
        return;
    started = true;
    startCheck();
}

UpdateStatus TolvanUpdateClient::getStatus() const
{
    const std::scoped_lock lock (mutex);
    return { state, releases };
}

std::string TolvanUpdateClient::currentVersion() const
{
    return version;
}

void TolvanUpdateClient::startCheck()
{
    // The previous check has published and is about to end.
    if (worker.joinable())
        worker.join();

    setResult (UpdateStatus::checking, {});
    running = true;

    try
    {
        worker = std::thread ([this]
        {
            runCheck();
            running = false;
        });
    }
    catch (...)
    {
        // No thread could be started: the check fails, and the caller (the editor) goes on.
        running = false;
        setResult (UpdateStatus::failed, {});
    }
}

void TolvanUpdateClient::runCheck()
{
    std::vector<Release> newer;
    int outcome = UpdateStatus::failed;

    // Nothing may escape the worker thread: that would end the host process.
    try
    {
        outcome = checkOutcome (newer);
    }
    catch (...)
    {
        newer.clear();
        outcome = UpdateStatus::failed;
    }

    // Nobody reads the result of a check cut short by destruction.
    if (! stopRequested)
        setResult (outcome, std::move (newer));
}

int TolvanUpdateClient::checkOutcome (std::vector<Release>& newer)
{
    if (baseUrl.empty() || slug.empty())
        return UpdateStatus::failed;

    const auto result = fetcher (makeCheckUrl ({ baseUrl, slug, version }), [this] { return stopRequested.load(); });

    if (! result.succeeded)
        return UpdateStatus::failed;
    if (result.status == 304)
        return UpdateStatus::upToDate;
    if (result.status != 200)
        return UpdateStatus::failed;

    // A 200 that is not a readable release list is a failed check, not "up to date".
    auto list = parseVersionList (version, result.body);
    if (! list)
        return UpdateStatus::failed;
    if (list->empty())
        return UpdateStatus::upToDate;

    newer = std::move (*list);
    return UpdateStatus::available;
}

void TolvanUpdateClient::setResult (int newState, std::vector<Release> newReleases)
{
    const std::scoped_lock lock (mutex);
    state = newState;
    releases = std::move (newReleases);
}
} // namespace pemo::ui::update
