/*
 * Opens or rewrites the engine's table component on a file with the tool's password.
 * PasswordAnswer swaps the engine's login prompt for one that fills in that password, and puts the
 * previous prompt back when it is destroyed. Each function initializes the engine, holds an answer
 * for the whole call, names the database and table, then opens or rewrites.
 */
#include "tools/table_component.h"

#include "engine/login_prompt.h"
#include "engine/session_list.h"

namespace vesktool {

namespace {

// For the life of the object, the engine's password prompt answers with the tool's password;
// the engine then grants access or says "Access denied".
class PasswordAnswer {
  public:
    // SetLoginPrompt returns the prompt it replaces; it is kept in previous_. The new prompt
    // ignores its first argument and always answers with the password.
    explicit PasswordAnswer(std::string password)
        : previous_(vesk::SetLoginPrompt(
              [password = std::move(password)](const std::string&, std::string& entered) {
                  entered = password;
                  return true;
              })) {}
    // The previous prompt is put back on scope exit, also when Open or RewriteDamaged throws.
    ~PasswordAnswer() { vesk::SetLoginPrompt(std::move(previous_)); }
    // Not copyable, so the previous prompt is put back only once.
    PasswordAnswer(const PasswordAnswer&) = delete;
    PasswordAnswer& operator=(const PasswordAnswer&) = delete;

  private:
    vesk::TLoginPrompt previous_;
};

}  // namespace

std::unique_ptr<vesk::TVeskTable> OpenTableComponent(const std::string& file,
                                                     const std::string& table,
                                                     const std::string& password,
                                                     bool readSalvaged) {
    vesk::VeskDB_Initialization();
    // Created before Open, so any password question during the open gets the answer.
    const PasswordAnswer answer(password);
    auto component = std::make_unique<vesk::TVeskTable>("T" + table);
    component->SetDatabaseName(file);
    component->SetTableName(table);
    component->SetReadSalvaged(readSalvaged);
    component->Open();
    return component;
}

vesk::TSalvageResult RewriteTableComponent(const std::string& file, const std::string& table,
                                           const std::string& password) {
    vesk::VeskDB_Initialization();
    const PasswordAnswer answer(password);
    // The component is never opened here; RewriteDamaged runs on it closed.
    vesk::TVeskTable component("T" + table);
    component.SetDatabaseName(file);
    component.SetTableName(table);
    return component.RewriteDamaged();
}

}  // namespace vesktool
