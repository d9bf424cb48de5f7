#pragma once

#include "Release.h"

#include <string>

namespace pemo::ui::update
{
// What the update notice and the settings panel see of the update client. Called on the
// message thread.
class UpdateClient
{
public:
    virtual ~UpdateClient() = default;

    // Starts a check unless this client ever started one.
    virtual void checkOnce() = 0;
    // Starts a check unless one is running.
    virtual void checkNow() = 0;
    virtual UpdateStatus getStatus() const = 0;
    virtual std::string currentVersion() const = 0;
};

// The version the user chose to skip.
class IgnoredVersionStore
{
public:
    virtual ~IgnoredVersionStore() = default;

    virtual std::string getIgnoredVersion() const = 0;
    virtual void setIgnoredVersion (const std::string& version) = 0;
};
} // namespace pemo::ui::update
