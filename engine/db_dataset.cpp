/*
 * Links a dataset component to a database through a session. Open attaches the database and then
 * opens the cursor, and Close undoes both in reverse order. WithDatabase attaches for a single
 * piece of work on a closed component and detaches whether that work succeeds or throws.
 */
#include "engine/db_dataset.h"

#include "engine/component_error.h"
#include "engine/session.h"
#include "engine/session_list.h"

namespace vesk {

TTDBDataSet::TTDBDataSet(std::string componentName, TVeskDatabase* ownerDatabase)
    : name_(std::move(componentName)) {
    if (ownerDatabase != nullptr) {
        databaseName_ = ownerDatabase->DatabaseName();
        sessionName_ = ownerDatabase->SessionName();
    }
}

TTDBDataSet::~TTDBDataSet() {
    // Derived parts are gone already; only the database link is undone here.
    try {
        if (active_) {
            active_ = false;
            CloseCursor();
        }
    } catch (...) {
        // Closing gives uses back and frees; a destructor must not throw.
    }
}

void TTDBDataSet::CheckInactive() const {
    if (active_)
        RaiseComponentError(name_, "Cannot perform this operation on an open dataset");
}

void TTDBDataSet::SetDatabaseName(const std::string& name) {
    // The same name given again returns before any check, so an open component accepts its current
    // name.
    if (name == databaseName_)
        return;
    CheckInactive();
    // A database still attached, as during WithDatabase, refuses a new name even though the
    // component is closed.
    if (database_ != nullptr)
        RaiseComponentError(name_, "Cannot perform this operation on an open database");
    databaseName_ = name;
}

void TTDBDataSet::SetSessionName(const std::string& name) {
    if (name == sessionName_)
        return;
    CheckInactive();
    sessionName_ = name;
}

// The session is looked up in order: the attached database's session, then the named session, then
// the default session.
TVeskSession& TTDBDataSet::GetDBSession() const {
    if (database_ != nullptr && database_->Session() != nullptr)
        return *database_->Session();
    if (TVeskSession* named = SessionList()->FindSession(sessionName_))
        return *named;
    return DefaultSession();
}

void TTDBDataSet::Open() {
    if (active_)
        return;
    try {
        OpenCursor();
    } catch (...) {
        CloseCursor();
        throw;
    }
    active_ = true;
}

void TTDBDataSet::Close() {
    if (!active_)
        return;
    // active_ is cleared first, so the component counts as closed even if closing throws.
    active_ = false;
    CloseCursor();
}

void TTDBDataSet::CheckDBSessionName() {
    // The check runs only when both names are set and the named session exists but lacks this
    // database.
    if (sessionName_.empty() || databaseName_.empty())
        return;
    TVeskSession* named = SessionList()->FindSession(sessionName_);
    if (named == nullptr || named->FindDatabase(databaseName_) != nullptr)
        return;
    TVeskDatabase* inDefault = DefaultSession().FindDatabase(databaseName_);
    if (inDefault != nullptr)
        inDefault->CheckSessionName(true);
}

void TTDBDataSet::OpenCursor() {
    AttachDatabase();
    InternalOpenCursor();
}

void TTDBDataSet::CloseCursor() {
    InternalCloseCursor();
    DetachDatabase();
}

void TTDBDataSet::WithDatabase(const std::function<void(TVeskDatabase&)>& work) {
    // The work runs only on a closed component.
    CheckInactive();
    try {
        AttachDatabase();
        work(*database_);
    } catch (...) {
        DetachDatabase();
        throw;
    }
    DetachDatabase();
}

void TTDBDataSet::AttachDatabase() {
    CheckDBSessionName();
    TVeskSession& session = SessionList()->GetSession(sessionName_);
    database_ = &session.OpenDatabase(databaseName_, this);
    database_->RegisterClient(this);
    // If the access check below throws, database_ and registered_ are already set, so the caller's
    // DetachDatabase undoes the registration.
    registered_ = true;
    database_->CheckCanAccess();
}

void TTDBDataSet::DetachDatabase() {
    if (database_ == nullptr)
        return;
    TVeskDatabase* database = database_;
    // database_ is cleared first, so a second detach returns early.
    database_ = nullptr;
    if (registered_) {
        registered_ = false;
        database->UnRegisterClient(this);
    }
    if (TVeskSession* session = database->Session())
        session->CloseDatabase(*database);
}

}  // namespace vesk
