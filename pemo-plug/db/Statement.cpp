/*
 * Wraps one SQLite statement, held through a shared entry, from binding to reading columns. Values
 * are bound first, then step() walks the rows or run() goes straight to the end, and the column
 * readers look at the current row. The first error sets a flag that makes valid() false, so later
 * binds, steps and reads do nothing until reset(). The binds can therefore be chained and checked
 * once at the end.
 */
#include "Database.h"

#include <sqlite3.h>

namespace pemo::db
{
Statement::Statement (std::shared_ptr<Entry> e)
    : entry (std::move (e))
{
}

Statement::~Statement()
{
    release();
}

Statement::Statement (Statement&& other) noexcept
    : entry (std::move (other.entry))
{
    other.failed = false;
}

Statement& Statement::operator= (Statement&& other) noexcept
{
    if (this != &other)
    {
        // The entry held so far has to be given back before it is overwritten, or it would stay
        // marked as in use. The self-assignment test above keeps this from releasing the very
        // entry being moved.
        release();
        entry = std::move (other.entry);
        failed = other.failed;
        other.failed = false;
    }
    return *this;
}

// Does nothing without an entry, so a moved-from or already released statement can be destroyed
// freely.
void Statement::release() noexcept
{
    if (entry == nullptr)
        return;

    if (entry->stmt != nullptr)
    {
        // A cached statement outlives this object: the reset ends its read or write, and clearing
        // the bindings keeps old values from reaching the next user.
        sqlite3_reset (entry->stmt);
        sqlite3_clear_bindings (entry->stmt);
        if (! entry->cached)
        {
            sqlite3_finalize (entry->stmt);
            entry->stmt = nullptr;
        }
    }
    // Marked free before the reference is dropped, because other holders of the entry see only
    // this flag.
    entry->inUse = false;
    entry.reset();
}

bool Statement::valid() const noexcept
{
    return entry != nullptr && entry->stmt != nullptr && ! failed;
}

void Statement::noteFailure()
{
    // Set even when there is no entry or no place to note the error, so valid() turns false in
    // every case. The error is read from the connection, which keeps only the latest one, so this
    // has to run before another SQLite call on it.
    failed = true;
    if (entry != nullptr && entry->stmt != nullptr && entry->failure != nullptr)
        entry->failure->note (sqlite3_db_handle (entry->stmt));
}

void Statement::noteSuccess()
{
    // Uses entry unchecked: callers must have passed valid() first.
    if (entry->failure != nullptr)
        entry->failure->text.clear();
}

Statement& Statement::checkBind (int result)
{
    if (result != SQLITE_OK)
        noteFailure();
    return *this;
}

Statement& Statement::bindText (int index, std::string_view text)
{
    if (! valid())
        return *this;
    // A non-null pointer even for an empty view: an empty text is a text, not NULL.
    const char* data = text.data() != nullptr ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may go
    // away before the statement runs.
    return checkBind (sqlite3_bind_text (entry->stmt, index, data, static_cast<int> (text.size()), SQLITE_TRANSIENT));
}

Statement& Statement::bindInt64 (int index, std::int64_t value)
{
    if (! valid())
        return *this;
    return checkBind (sqlite3_bind_int64 (entry->stmt, index, value));
}

Statement& Statement::bindBool (int index, bool value)
{
    return bindInt64 (index, value ? 1 : 0);
}

Statement& Statement::bindDouble (int index, double value)
{
    if (! valid())
        return *this;
    return checkBind (sqlite3_bind_double (entry->stmt, index, value));
}

Statement& Statement::bindBlob (int index, const std::vector<std::uint8_t>& bytes)
{
    if (! valid())
        return *this;
    return checkBind (sqlite3_bind_blob (entry->stmt, index, bytes.data(), static_cast<int> (bytes.size()), SQLITE_TRANSIENT));
}

Statement& Statement::bindNull (int index)
{
    if (! valid())
        return *this;
    return checkBind (sqlite3_bind_null (entry->stmt, index));
}

// False means either no more rows or an error; valid() afterwards tells them apart, staying true
// at the end of the rows.
bool Statement::step()
{
    if (! valid())
        return false;
    const int result = sqlite3_step (entry->stmt);
    if (result == SQLITE_ROW || result == SQLITE_DONE)
    {
        noteSuccess();
        return result == SQLITE_ROW;
    }
    noteFailure();
    return false;
}

bool Statement::run()
{
    if (! valid())
        return false;
    for (;;)
    {
        const int result = sqlite3_step (entry->stmt);
        // Rows are thrown away, but stepping must go on to SQLITE_DONE for the statement to finish
        // its work.
        if (result == SQLITE_ROW)
            continue;
        if (result == SQLITE_DONE)
        {
            noteSuccess();
            return true;
        }
        noteFailure();
        return false;
    }
}

// Bindings go too, so every parameter is NULL until bound again.
void Statement::reset()
{
    if (entry != nullptr && entry->stmt != nullptr)
    {
        sqlite3_reset (entry->stmt);
        sqlite3_clear_bindings (entry->stmt);
    }
    failed = false;
}

std::int64_t Statement::columnInt64 (int index) const
{
    return valid() ? sqlite3_column_int64 (entry->stmt, index) : 0;
}

double Statement::columnDouble (int index) const
{
    return valid() ? sqlite3_column_double (entry->stmt, index) : 0.0;
}

// The view points into memory owned by SQLite and ends with the next step, reset or release;
// columnText() makes a copy that lasts.
std::string_view Statement::columnTextView (int index) const
{
    if (! valid())
        return {};
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (entry->stmt, index));
    // Asked after the text call, which may convert the value and so change its byte count.
    const int length = sqlite3_column_bytes (entry->stmt, index);
    if (text == nullptr || length <= 0)
        return {};
    return { text, static_cast<size_t> (length) };
}

std::string Statement::columnText (int index) const
{
    return std::string (columnTextView (index));
}

std::vector<std::uint8_t> Statement::columnBlob (int index) const
{
    if (! valid())
        return {};
    const auto* data = static_cast<const std::uint8_t*> (sqlite3_column_blob (entry->stmt, index));
    const int length = sqlite3_column_bytes (entry->stmt, index);
    if (data == nullptr || length <= 0)
        return {};
    return { data, data + length };
}

int Statement::columnCount() const
{
    return valid() ? sqlite3_column_count (entry->stmt) : 0;
}

bool Statement::isNull (int index) const
{
    // Also true for an unusable statement, where the number readers give 0.
    return ! valid() || sqlite3_column_type (entry->stmt, index) == SQLITE_NULL;
}
} // namespace pemo::db
