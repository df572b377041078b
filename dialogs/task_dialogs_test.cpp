// The task tables, the category dialog, the task dialog and the task paths dialog against a
// fresh "all.dat": rows are reached by their ids, saves replace exactly a task's rows, and the
// dialogs' OK buttons follow their fields.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "connection/testing/quiet_page_host.h"
#include "connection/tfb.h"
#include "dialogs/page_dialog_box.h"
#include "dialogs/task_category_dialog.h"
#include "dialogs/task_dialog.h"
#include "dialogs/task_paths_dialog.h"
#include "dialogs/task_tables.h"
#include "dialogs/testing/dialogs_rig.h"
#include "engine/db_error.h"
#include "engine/file_format.h"
#include "engine/salvage_result.h"
#include "platform/os/mount_points.h"
#include "platform/ui/control_sizes.h"
#include "platform/ui/list_view.h"
#include "platform/ui/modal_result.h"
#include "platform/ui/owner_data_model.h"
#include "shared/damaged_tables.h"
#include "shared/table_words.h"
#include "shared/testing/database_files.h"
#include "tools/table_listing.h"

namespace dialogs::testing {
namespace {

using ui::ClickButton;

// A task tree that records what the dialogs ask of it.
class RecordingTree : public TTaskTreeHost {
  public:
    // Each added category is kept in call order, so a test can check how many nodes a dialog asked
    // for and with what id and name.
    void AddCategoryNode(const TTaskCategory& category) override { added.push_back(category); }
    void RenameCategoryNode(std::int32_t id, const std::string& name) override {
        renamed.push_back({id, name});
    }
    // Counts whole-tree rebuilds; tests compare it with 0 or 1 to tell whether a save reached the
    // tree.
    void LoadTaskTree() override { ++loads; }
    // The dialogs get their category choices from this list, so each test fills it before it
    // builds a form.
    std::vector<TTaskCategory> TreeCategories() const override { return categories; }

    std::vector<TTaskCategory> categories;
    std::vector<TTaskCategory> added;
    std::vector<TTaskCategory> renamed;
    int loads = 0;
};

class TaskDialogs : public DialogsTest {
  protected:
    std::int32_t AddCategory(const std::string& name, const std::string& desc = "") {
        return tasks::AddCategory(name, desc);
    }
    // Each task gets the site "site" and, unless told otherwise, the type "Upload". value() throws
    // when AddTask gives no id, which stops the test at once.
    std::int32_t AddTask(std::int32_t category, const std::string& name,
                         std::vector<rtaskupdown> files, const std::string& type = "Upload") {
        tasks::TaskValues values;
        values.categoryId = category;
        values.name = name;
        values.ftp = "site";
        values.type = type;
        values.files = std::move(files);
        return tasks::AddTask(values).value();
    }
    // Every taskd2 row as "id:files".
    static std::vector<std::string> FileRows() {
        // Rows come in table order, so the expected vectors below also fix the order in which file
        // rows were written.
        OpenTable table(*dm->Ttaskd2);
        std::vector<std::string> rows;
        for (table->First(); !table->Eof(); table->Next())
            rows.push_back(table->FieldByName("id").AsString() + ":" +
                           table->FieldByName("files").AsString());
        return rows;
    }
    static bool TaskTablesClosed() {
        // All three task tables must be inactive after each call under test, which shows that none
        // of them leaves a table open.
        return dm->Ttask->State() == vesk::TDataSetState::dsInactive &&
               dm->Ttaskd->State() == vesk::TDataSetState::dsInactive &&
               dm->Ttaskd2->State() == vesk::TDataSetState::dsInactive;
    }

    // A task dialog with two sites and the tree's categories, none of them chosen yet.
    void FillLists(TForm13& form, int site, int category) {
        // The indexes choose among the two sites and the tree's categories; -1 leaves a list with
        // no choice, which keeps OK disabled, as the case table further down shows.
        form.SetSites({"one", "two"}, site);
        form.SetCategories(tree_.categories, category);
    }

    RecordingTree tree_;
};

// Fields in order are: is a folder, item name, local folder, remote folder. kB is the only folder,
// and kA and kB share the remote folder.
const rtaskupdown kA{false, "a.txt", "/l/", "/r"};
const rtaskupdown kB{true, "dir", "/l/sub/", "/r"};
const rtaskupdown kC{false, "c.bin", "/m/", "/s"};

TEST_F(TaskDialogs, DeletingACategoryRemovesExactlyItsRowsAndDeletingATaskKeepsItsCategory) {
    const std::int32_t first = AddCategory("first");
    const std::int32_t second = AddCategory("second");
    const std::int32_t t1 = AddTask(first, "t1", {kA, kB});
    const std::int32_t t2 = AddTask(first, "t2", {kC});
    const std::int32_t t3 = AddTask(second, "t3", {kA, kC});
    const std::int32_t t4 = AddTask(second, "t4", {kB});
    // 2 + 1 + 2 + 1 file rows, one per listed item of the four tasks.
    ASSERT_EQ(FileRows().size(), 6u);

    tasks::DeleteCategory(first);
    EXPECT_EQ(ColumnTexts(*dm->Ttask, "name"), (std::vector<std::string>{"second"}));
    EXPECT_EQ(ColumnTexts(*dm->Ttaskd, "name"), (std::vector<std::string>{"t3", "t4"}));
    const std::string k3 = std::to_string(t3), k4 = std::to_string(t4);
    // Only the file rows of t1 and t2 went; t3's two rows and t4's one keep their order.
    EXPECT_EQ(FileRows(), (std::vector<std::string>{k3 + ":a.txt", k3 + ":c.bin", k4 + ":dir"}));

    tasks::DeleteTask(t3);
    // Deleting a task leaves its category row in place.
    EXPECT_EQ(ColumnTexts(*dm->Ttask, "name"), (std::vector<std::string>{"second"}));
    EXPECT_EQ(ColumnTexts(*dm->Ttaskd, "name"), (std::vector<std::string>{"t4"}));
    EXPECT_EQ(FileRows(), (std::vector<std::string>{k4 + ":dir"}));
    (void)t1;
    (void)t2;
    EXPECT_TRUE(TaskTablesClosed());
}

// Tasks stored in any order land under their own category in table order; a task whose
// category row is gone is left out.
TEST_F(TaskDialogs, TheTaskTreeGroupsTasksUnderTheirCategoryInTableOrder) {
    const std::int32_t first = AddCategory("first");
    const std::int32_t second = AddCategory("second");
    // This category's row is removed directly below, so its task g1 is left with a category id
    // that no row has.
    const std::int32_t gone = AddCategory("gone");
    AddTask(second, "s1", {});
    AddTask(first, "f1", {});
    AddTask(gone, "g1", {});
    AddTask(second, "s2", {}, "Download");
    AddTask(first, "f2", {});
    {
        // The block ends the OpenTable before the tree is read.
        OpenTable table(*dm->Ttask);
        ASSERT_TRUE(table->Locate("id", gone));
        table->Delete();
    }
    const std::vector<tasks::CategoryRows> tree = tasks::ReadTaskTree();
    ASSERT_EQ(tree.size(), 2u);
    auto names = [](const tasks::CategoryRows& category) {
        std::vector<std::string> names;
        for (const rtask& task : category.tasks) {
            EXPECT_EQ(task.taskid, category.id) << task.name;
            names.push_back(task.name);
        }
        return names;
    };
    // Categories come in table order even though s1 was added before f1.
    EXPECT_EQ(tree[0].id, first);
    EXPECT_EQ(tree[0].name, "first");
    EXPECT_EQ(names(tree[0]), (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(tree[1].id, second);
    EXPECT_EQ(tree[1].name, "second");
    EXPECT_EQ(names(tree[1]), (std::vector<std::string>{"s1", "s2"}));
    // s2 is the second task under "second" and keeps its own type.
    EXPECT_EQ(tree[1].tasks[1].type, "Download");
    EXPECT_TRUE(TaskTablesClosed());
}

TEST_F(TaskDialogs, AnEditedTaskKeepsItsIdAndGetsItsFileRowsInListOrderWithFoldersEndingInSlash) {
    const std::int32_t category = AddCategory("c");
    const std::int32_t other = AddTask(category, "other", {kC});
    const std::int32_t id = AddTask(category, "t", {kA, kB});
    tasks::TaskValues values;
    values.categoryId = category;
    values.name = "renamed";
    values.ftp = "two";
    values.type = "Download";
    values.common = "note";
    // The first local folder lacks a trailing "/", the second is empty, and the third is kA
    // unchanged.
    values.files = {{false, "z", "/no/slash", "/r"}, {true, "y", "", "/q"}, kA};
    ASSERT_TRUE(tasks::UpdateTask(id, values));

    const std::vector<tasks::CategoryRows> tree = tasks::ReadTaskTree();
    ASSERT_EQ(tree.size(), 1u);
    // The tree holds "other" and the edited task, in that order, which is why the edited task is
    // at index 1.
    ASSERT_EQ(tree[0].tasks.size(), 2u);
    const rtask& task = tree[0].tasks[1];
    EXPECT_EQ(task.id, id);
    EXPECT_EQ(task.taskid, category);
    EXPECT_EQ(task.name, "renamed");
    EXPECT_EQ(task.ftp, "two");
    EXPECT_EQ(task.type, "Download");
    EXPECT_EQ(task.common, "note");
    // A cleared local folder runs in the home folder.
    const std::vector<rtaskupdown> expected{
        {false, "z", "/no/slash/", "/r"}, {true, "y", os::HomeFolder() + "/", "/q"}, kA};
    EXPECT_EQ(tasks::ReadTaskFiles(id), expected);
    // The update replaced only its own task's file rows; the other task's row is untouched.
    EXPECT_EQ(tasks::ReadTaskFiles(other), (std::vector<rtaskupdown>{kC}));
}

TEST_F(TaskDialogs, NothingIsWrittenForATaskOrCategoryWhoseRowIsGone) {
    const std::int32_t category = AddCategory("c");
    const std::int32_t id = AddTask(category, "t", {kA});
    tasks::TaskValues values;
    values.categoryId = category;
    values.name = "x";
    values.files = {kB, kC};
    // An id that no task row has fails the update.
    EXPECT_FALSE(tasks::UpdateTask(id + 7, values));
    values.categoryId = category + 7;
    // Pointing the update at a category id that no row has fails too, and so does an add.
    EXPECT_FALSE(tasks::UpdateTask(id, values));
    EXPECT_FALSE(tasks::AddTask(values).has_value());
    EXPECT_EQ(ColumnTexts(*dm->Ttaskd, "name"), (std::vector<std::string>{"t"}));
    // All three failed calls left the one task and its single file row as they were.
    EXPECT_EQ(FileRows(), (std::vector<std::string>{std::to_string(id) + ":a.txt"}));
    EXPECT_FALSE(tasks::UpdateCategory(category + 7, "n", "d"));
    EXPECT_EQ(ColumnTexts(*dm->Ttask, "name"), (std::vector<std::string>{"c"}));
}

// The file rows of the tasks are damaged, the rows left out still in the file, and the user
// keeps them as they are: every change that writes them (adding, editing or deleting a task,
// deleting its category) writes nothing at all, not even its task or category row; the user
// is asked once.
TEST_F(TaskDialogs, AChangeWhoseFileRowsAreKeptDamagedWritesNoPartOfIt) {
    const std::int32_t category = AddCategory("c");
    const std::int32_t id = AddTask(category, "t", {kA, kB});
    // The taskd2 table is damaged here, and the file's bytes are taken only after that, so they
    // are the baseline every refused change must match.
    shared::testing::PutRecordOnTheNext(*dm->VeskDatabase1, "taskd2", 0);
    const std::string file = dm->VeskDatabase1->FileName();
    const auto bytes = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string damaged = bytes();
    int asked = 0;
    // Answering false keeps the damaged rows as they are; the counter shows how often the user was
    // asked.
    shared::SetTableQuestion([&asked](const std::string&) {
        ++asked;
        return false;
    });
    tasks::TaskValues values;
    values.categoryId = category;
    values.name = "x";
    values.ftp = "site";
    values.type = "Upload";
    values.files = {kC};
    // Each of the four changes writes the damaged file rows, so each one must throw
    // ETableNotWritten.
    const struct {
        const char* change;
        std::function<void()> write;
    } changes[] = {
        {"add", [&] { tasks::AddTask(values); }},
        {"edit", [&] { tasks::UpdateTask(id, values); }},
        {"delete task", [&] { tasks::DeleteTask(id); }},
        {"delete category", [&] { tasks::DeleteCategory(category); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        EXPECT_THROW(c.write(), shared::ETableNotWritten);
        EXPECT_TRUE(TaskTablesClosed());
        // The whole file is compared, so not even the task or category row of a refused change may
        // be written.
        EXPECT_TRUE(bytes() == damaged) << "the file changed";
    }
    // The handler is cleared so later tests do not reach this lambda.
    shared::SetTableQuestion(nullptr);
    // One question covers all four changes, so the answer is kept after the first time it is
    // asked.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ColumnTexts(*dm->Ttask, "name"), (std::vector<std::string>{"c"}));
    EXPECT_EQ(ColumnTexts(*dm->Ttaskd, "name"), (std::vector<std::string>{"t"}));
}

TEST_F(TaskDialogs, TheCategoryDialogAddsUniqueNamesAndEditsTheRowOfItsId) {
    // Two categories share a name; only their descriptions and ids tell them apart.
    const std::int32_t first = AddCategory("same", "one");
    const std::int32_t second = AddCategory("same", "two");
    {
        TForm12 form(tree_);
        // Form12 points at the live dialog and is cleared again when it is destroyed, as checked
        // after the block.
        EXPECT_EQ(Form12, &form);
        EXPECT_EQ(form.Memo1->minimumSize(), ui::ScaledSize(*form.Memo1, 320, 120));
        // OK stays disabled while the name is empty, and it follows the field on every change.
        EXPECT_FALSE(form.Button2->isEnabled());
        form.Edit1->setText("same");
        EXPECT_TRUE(form.Button2->isEnabled());
        // The answer is queued before the click; a taken name gives one warning and leaves the
        // dialog open with no modal result.
        ui_.AnswerMessage(ui::mrOk);
        form.Button2Click();
        ASSERT_EQ(ui_.Calls().size(), 1u);
        EXPECT_EQ(ui_.Calls()[0].text, "The name same was existed, please re-enter.");
        EXPECT_EQ(ui_.Calls()[0].kind, ui::MessageKind::kWarning);
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        form.Edit1->setText("");
        EXPECT_FALSE(form.Button2->isEnabled());
        form.Edit1->setText("new");
        form.Memo1->setPlainText("text");
        form.Button2Click();
        // A name no row has is saved, one node is added, and the dialog closes with OK.
        EXPECT_EQ(form.ModalResult(), ui::mrOk);
    }
    EXPECT_EQ(Form12, nullptr);
    ASSERT_EQ(tree_.added.size(), 1u);
    EXPECT_EQ(tree_.added[0].name, "new");
    EXPECT_EQ(tasks::CategoryDescription(tree_.added[0].id), "text");

    // Edit mode reaches the second of two rows of one name; the new name is not compared.
    TForm12 form(tree_);
    // Edit mode goes by the id, so the second of the two "same" rows is changed and the first
    // keeps "one".
    form.PresetEdit(second, "same", "two");
    EXPECT_EQ(form.windowTitle(), "Edit category");
    EXPECT_TRUE(form.Button2->isEnabled());
    form.Edit1->setText("new");
    form.Memo1->setPlainText("changed");
    form.Button2Click();
    // "new" already exists from the add above, yet edit mode saves it again without a warning,
    // leaving two rows named "new".
    EXPECT_EQ(ColumnTexts(*dm->Ttask, "name"), (std::vector<std::string>{"same", "new", "new"}));
    EXPECT_EQ(tasks::CategoryDescription(first), "one");
    EXPECT_EQ(tasks::CategoryDescription(second), "changed");
    // In edit mode the tree is asked to rename the node of that id instead of adding one.
    EXPECT_EQ(tree_.renamed, (std::vector<TTaskCategory>{{second, "new"}}));
    EXPECT_TRUE(TaskTablesClosed());
}

// A category whose name and description are longer than their columns is saved: the name
// field takes no more than its 100 bytes (60 two-byte characters would be 120), the 300
// characters of the description are stored as its first 255; edit mode the same.
TEST_F(TaskDialogs, TheCategoryDialogSavesTextsLongerThanTheirColumns) {
    const std::string description(300, 'd');
    std::string name;
    driver_.Next([&](QDialog& dialog) {
        auto& form = static_cast<TForm12&>(dialog);
        // The edit holds at most 100 bytes; the text it kept is returned and must come back
        // unchanged from the table.
        name = ExpectByteLimit(*form.Edit1, 100);
        form.Memo1->setPlainText(QString::fromStdString(description));
        ClickButton(dialog, "Button2");
    });
    {
        TForm12 form(tree_);
        EXPECT_EQ(form.exec(), ui::mrOk);
    }
    ASSERT_EQ(tree_.added.size(), 1u);
    EXPECT_EQ(tree_.added[0].name, name);
    EXPECT_EQ(ColumnTexts(*dm->Ttask, "name"), std::vector<std::string>{name});
    // Of the 300 characters of the description, the first 255 are stored.
    EXPECT_EQ(tasks::CategoryDescription(tree_.added[0].id), description.substr(0, 255));

    TForm12 form(tree_);
    form.PresetEdit(tree_.added[0].id, name, "short");
    // LongText(n) is 2n + 1 bytes (200 gives 401, 150 gives 301), so the 255-byte column holds
    // exactly LongText(127).
    form.Memo1->setPlainText(QString::fromStdString(LongText(200)));  // 401 bytes
    form.Button2Click();
    EXPECT_EQ(form.ModalResult(), ui::mrOk);
    EXPECT_EQ(tasks::CategoryDescription(tree_.added[0].id), LongText(127));
    // Cutting a text to its column shows no message.
    EXPECT_TRUE(ui_.Calls().empty());
    EXPECT_TRUE(TaskTablesClosed());
}

// The task dialog's name takes no more than its 100 bytes, its description and file rows (made
// from a page's or the local pane's selection, so of any length) are stored cut to their
// columns, a local folder still ending in "/"; the paths dialog's fields take no more than
// their 4096 bytes.
TEST_F(TaskDialogs, TheTaskDialogsSaveTextsLongerThanTheirColumns) {
    tree_.categories = {{AddCategory("c"), "c"}};
    const std::string longName = LongText(150);                  // 301 bytes
    // 4201 bytes with no closing "/". The stored local folder is its first 4095 bytes plus "/",
    // and the remote folder is its first 4096 bytes.
    const std::string longLocal = "/" + std::string(4200, 'l');  // no closing "/"
    const std::string longRemote = "/" + std::string(4200, 'r');
    std::string name;
    driver_.Next([&](QDialog& dialog) {
        auto& form = static_cast<TForm13&>(dialog);
        name = ExpectByteLimit(*form.Edit1, 100);
        form.Memo1->setPlainText(QString::fromStdString(std::string(300, 'm')));
        form.AddFileRow({false, longName, longLocal, longRemote});
        // Row 0 is selected so that the folder button opens the paths dialog on it.
        form.ListView1->SelectRows({0});
        driver_.Next([&](QDialog& paths) {
            auto& edit = static_cast<TForm14&>(paths);
            // The default type is Upload, which disables the local field; it is enabled here only
            // to test its byte limit.
            edit.ComboEdit1->setEnabled(true);
            ExpectByteLimit(*edit.ComboEdit1, 4096);
            ExpectByteLimit(*edit.Edit1, 4096);
            // Button1 of the paths dialog cancels, so the row keeps its long paths for the save.
            ClickButton(paths, "Button1");
        });
        form.Button1Click();
        // Button5 is the task dialog's OK, and the test saves with it.
        ClickButton(dialog, "Button5");
    });
    TForm13 form(tree_, folder_);
    FillLists(form, 0, 0);
    form.exec();
    EXPECT_EQ(tree_.loads, 1);
    const std::vector<tasks::CategoryRows> tree = tasks::ReadTaskTree();
    ASSERT_EQ(tree.size(), 1u);
    ASSERT_EQ(tree[0].tasks.size(), 1u);
    EXPECT_EQ(tree[0].tasks[0].name, name);
    EXPECT_EQ(tree[0].tasks[0].common, std::string(255, 'm'));
    const std::vector<rtaskupdown> files = tasks::ReadTaskFiles(tree[0].tasks[0].id);
    ASSERT_EQ(files.size(), 1u);
    // The 301-byte item name is cut to the 255 bytes of LongText(127).
    EXPECT_EQ(files[0].files, LongText(127));
    EXPECT_EQ(files[0].local, longLocal.substr(0, 4095) + "/");
    EXPECT_EQ(files[0].ftp, longRemote.substr(0, 4096));
    EXPECT_TRUE(ui_.Calls().empty());
}

TEST_F(TaskDialogs, OkNeedsANameACategoryAndASiteAndDeletingRowsEnablesItWhileRowsRemain) {
    tree_.categories = {{AddCategory("c"), "c"}};
    struct Case {
        int site;
        int category;
        const char* name;
        bool enabled;
    };
    // Cases list the site, the category, the name and whether OK should end up enabled; only a
    // chosen site, a chosen category and a name together enable it.
    for (const Case& c : std::vector<Case>{{-1, -1, "n", false},
                                           {0, -1, "n", false},
                                           {-1, 0, "n", false},
                                           {1, 0, "", false},
                                           {1, 0, "n", true}}) {
        TForm13 form(tree_, folder_);
        FillLists(form, c.site, c.category);
        // OK is disabled before any name is typed, in every case.
        EXPECT_FALSE(form.Button5->isEnabled());
        form.Edit1->setText(c.name);
        EXPECT_EQ(form.Button5->isEnabled(), c.enabled) << c.site << c.category << c.name;
    }

    TForm13 form(tree_, folder_);
    FillLists(form, -1, 0);  // no site: OK must not save
    for (const rtaskupdown& row : {kA, kB, kC})
        form.AddFileRow(row);
    // The delete button needs a selection.
    EXPECT_FALSE(form.Button4->isEnabled());
    form.ListView1->SelectRows({0, 2});
    EXPECT_TRUE(form.Button4->isEnabled());
    EXPECT_TRUE(form.Button1->isEnabled());
    // Rows 0 and 2 go, and kB alone is left.
    form.Button4Click();
    EXPECT_EQ(form.FileRecords, (std::vector<rtaskupdown>{kB}));
    EXPECT_EQ(form.ListView1->RowCount(), 1);
    // Deleting rows enables OK even without a site or a name, but clicking it saves nothing,
    // leaves the tree alone and keeps the dialog open.
    EXPECT_TRUE(form.Button5->isEnabled());
    form.Button5Click();
    EXPECT_EQ(RowCount(*dm->Ttaskd), 0);
    EXPECT_EQ(tree_.loads, 0);
    EXPECT_EQ(form.ModalResult(), ui::mrNone);
    form.ListView1->SelectRows({0});
    // Removing the last row disables OK again.
    form.Button4Click();
    EXPECT_TRUE(form.FileRecords.empty());
    EXPECT_FALSE(form.Button5->isEnabled());
}

TEST_F(TaskDialogs, SavingANewTaskWritesItUnderTheChosenCategorysIdAndRebuildsTheTree) {
    const std::int32_t first = AddCategory("same");
    const std::int32_t second = AddCategory("same");
    // Both categories have the same name, so only the list index tells them apart.
    tree_.categories = {{first, "same"}, {second, "same"}};
    TForm13 form(tree_, folder_);
    EXPECT_EQ(form.windowTitle(), "Create new task");
    EXPECT_EQ(form.TaskType(), "Upload");
    // Index 1 picks site "two" and the second category, whose id the task must be stored under.
    FillLists(form, 1, 1);
    form.Edit1->setText("nightly");
    form.Memo1->setPlainText("about");
    form.AddFileRow(kA);
    form.AddFileRow(kB);
    form.Button5Click();
    EXPECT_EQ(tree_.loads, 1);
    // The save rebuilds the tree and leaves the modal result at mrCancel.
    EXPECT_EQ(form.ModalResult(), ui::mrCancel);
    const std::vector<tasks::CategoryRows> tree = tasks::ReadTaskTree();
    ASSERT_EQ(tree.size(), 2u);
    // The first category with the same name gets nothing.
    EXPECT_TRUE(tree[0].tasks.empty());
    ASSERT_EQ(tree[1].tasks.size(), 1u);
    const rtask& task = tree[1].tasks[0];
    EXPECT_EQ(task.ftp, "two");
    EXPECT_EQ(task.type, "Upload");
    EXPECT_EQ(task.common, "about");
    EXPECT_EQ(tasks::ReadTaskFiles(task.id), (std::vector<rtaskupdown>{kA, kB}));
    EXPECT_TRUE(TaskTablesClosed());
}

TEST_F(TaskDialogs, EditModeOfATaskWhoseRowIsGoneWritesNothingAndRebuildsTheTree) {
    const std::int32_t category = AddCategory("c");
    const std::int32_t id = AddTask(category, "t", {kA});
    tree_.categories = {{category, "c"}};
    TForm13 form(tree_, folder_);
    // Edit mode is set before the lists are filled, the same order WritingATask... uses.
    form.SetEditMode(id, "t");
    FillLists(form, 0, 0);
    form.Edit1->setText("t");
    form.AddFileRow(kB);
    // The task row is deleted while the dialog is still open on it.
    tasks::DeleteTask(id);
    form.Button5Click();
    EXPECT_EQ(tree_.loads, 1);
    EXPECT_EQ(RowCount(*dm->Ttaskd), 0);
    EXPECT_TRUE(FileRows().empty());
    // The save writes no rows, still rebuilds the tree, and shows no message.
    EXPECT_TRUE(ui_.Calls().empty());
}

TEST_F(TaskDialogs, CancelWritesNothing) {
    tree_.categories = {{AddCategory("c"), "c"}};
    driver_.Next([](QDialog& dialog) {
        auto& form = static_cast<TForm13&>(dialog);
        form.Edit1->setText("n");
        form.AddFileRow(kA);
        // Button6 cancels the task dialog.
        ClickButton(dialog, "Button6");
    });
    TForm13 form(tree_, folder_);
    FillLists(form, 0, 0);
    EXPECT_EQ(form.exec(), ui::mrCancel);
    EXPECT_EQ(RowCount(*dm->Ttaskd), 0);
    EXPECT_TRUE(FileRows().empty());
    // After a cancel there are no new rows and no rebuild.
    EXPECT_EQ(tree_.loads, 0);
}

// Download: only the local folder changes; upload: only the remote folder, with the item's full
// local path shown. Every selected row changes, the first one's values are shown.
TEST_F(TaskDialogs, ThePathsDialogChangesEverySelectedRowAndShowsTheFirst) {
    for (const bool download : {true, false}) {
        SCOPED_TRACE(download);
        TForm13 form(tree_, folder_);
        // The mixed-case type still selects download behavior, so task types match without regard
        // to case.
        form.SetTaskType(download ? "DownLoad" : "Upload");
        for (const rtaskupdown& row : {kA, kB, kC})
            form.AddFileRow(row);
        form.ListView1->SelectRows({1, 2});
        driver_.Next([&](QDialog& dialog) {
            auto& paths = static_cast<TForm14&>(dialog);
            EXPECT_EQ(Form14, &paths);
            // The shown values come from row 1, kB. A download shows its local folder; an upload
            // shows local folder plus item name.
            EXPECT_EQ(paths.ComboEdit1->text().toStdString(), download ? "/l/sub/" : "/l/sub/dir");
            EXPECT_EQ(paths.Edit1->text().toStdString(), "/r");
            EXPECT_EQ(paths.ComboEdit1->isEnabled(), download);
            EXPECT_EQ(paths.Edit1->isEnabled(), !download);
            paths.ComboEdit1->setText("/new/");
            paths.Edit1->setText("");
            // An empty remote field disables OK, even in download mode where that field cannot be
            // edited.
            EXPECT_FALSE(paths.Button2->isEnabled());
            // This field is ignored in download mode, just as the local field above is ignored in
            // upload mode.
            paths.Edit1->setText("/up");
            ClickButton(dialog, "Button2");
        });
        form.Button1Click();
        EXPECT_EQ(Form14, nullptr);
        // Only the field of the current mode changes, and only on rows 1 and 2; row 0 keeps kA.
        const std::string local = download ? "/new/" : "";
        const std::string remote = download ? "" : "/up";
        std::vector<rtaskupdown> expected{kA, kB, kC};
        for (const int row : {1, 2}) {
            if (download)
                expected[static_cast<std::size_t>(row)].local = local;
            else
                expected[static_cast<std::size_t>(row)].ftp = remote;
        }
        EXPECT_EQ(form.FileRecords, expected);
        const auto* rows = static_cast<QStandardItemModel*>(form.ListView1->Model());
        for (int row = 0; row < 3; ++row) {
            const rtaskupdown& record = expected[static_cast<std::size_t>(row)];
            // List columns 2 and 3 show the local and remote folders, so the view follows the
            // records.
            EXPECT_EQ(rows->item(row, 2)->text().toStdString(), record.local);
            EXPECT_EQ(rows->item(row, 3)->text().toStdString(), record.ftp);
        }

        // Cancel changes nothing.
        driver_.Next([](QDialog& dialog) {
            static_cast<TForm14&>(dialog).Edit1->setText("/other");
            static_cast<TForm14&>(dialog).ComboEdit1->setText("/other/");
            // Button1 of the paths dialog cancels.
            ClickButton(dialog, "Button1");
        });
        form.Button1Click();
        EXPECT_EQ(form.FileRecords, expected);
    }
}

TEST_F(TaskDialogs, TheFolderButtonPutsTheChosenFolderIntoTheLocalField) {
    TForm14 paths;
    paths.Preset(true, "/l/", "/r");
    // Two answers are queued: a chosen folder, then a cancelled choice.
    ui_.AnswerFolder("/chosen").AnswerFolder(std::nullopt);
    paths.ComboEdit1ButtonClick();
    EXPECT_EQ(paths.ComboEdit1->text().toStdString(), "/chosen");
    // A cancelled choice leaves the last text in place.
    paths.ComboEdit1ButtonClick();
    EXPECT_EQ(paths.ComboEdit1->text().toStdString(), "/chosen");
}

TEST_F(TaskDialogs, HelpOpensTheTopicOfTheTaskType) {
    TForm13 form(tree_, folder_);
    // The default type is Upload, which opens topic "newitem22"; "download" in lower case opens
    // "newitem12".
    form.Button7Click();
    form.SetTaskType("download");
    form.Button7Click();
    EXPECT_EQ(help_.requests,
              (std::vector<ui::HelpRequest>{{folder_ + "Zantrope.hlp", "newitem22"},
                                            {folder_ + "Zantrope.hlp", "newitem12"}}));
}

// The page's Add task: a download task of the selected remote rows on the page's site, which
// cannot be changed, with the tree's first category.
TEST_F(TaskDialogs, APagesAddTaskOpensADownloadTaskOfItsSelection) {
    connection_testing::QuietPageHost pageHost({"other", "mine"}, {"first", "second"});
    Tfb page(pageHost);
    // The page's site is "mine", the second of the host's sites.
    page.FSiteName = "mine";
    page.FCurrentDir = "/pub/x";
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"folder", "Folder"}, {"skip", ""}, {"f1", ""}, {"f2", ""}}) {
        // Only the type "Folder" marks a folder; the other entries are files.
        page.AddDisplayEntry(name, type, "1", "2026-01-02 03:04:00", "u", "g", "rw-", "r--", "r--");
    }
    // Without a row count the list view would have no rows to select.
    page.RemoteItems->SetRowCount(static_cast<int>(page.FDisplayList.size()));
    // "skip" (row 1) is left unselected, so three records are expected.
    page.ListView2->SelectRows({0, 2, 3});
    tree_.categories = {{4, "first"}, {9, "second"}};
    TPageDialogBox box(host_, folder_);
    // Without a task tree no dialog opens; DialogsDriven later confirms that only the second call
    // showed one.
    EXPECT_EQ(box.ShowAddTask(page), ui::mrCancel);  // no task tree: nothing shown
    box.SetTaskTree(&tree_);
    driver_.Next([](QDialog& dialog) {
        auto& form = static_cast<TForm13&>(dialog);
        EXPECT_EQ(form.TaskType(), "Download");
        EXPECT_EQ(form.ComboBoxEx2->currentText().toStdString(), "mine");
        EXPECT_FALSE(form.ComboBoxEx2->isEnabled());
        EXPECT_EQ(form.ComboBoxEx1->currentText().toStdString(), "first");
        // The first tree category's id is kept as the item's data.
        EXPECT_EQ(form.ComboBoxEx1->currentData().toInt(), 4);
        ASSERT_EQ(form.FileRecords.size(), 3u);
        const std::vector<bool> folders{true, false, false};
        const std::vector<std::string> names{"folder", "f1", "f2"};
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(form.FileRecords[row].isfolder, folders[row]);
            EXPECT_EQ(form.FileRecords[row].files, names[row]);
            // Every record gets the page's current folder as its remote folder.
            EXPECT_EQ(form.FileRecords[row].ftp, "/pub/x");
            EXPECT_FALSE(form.FileRecords[row].local.empty());
        }
        ClickButton(dialog, "Button6");
    });
    EXPECT_EQ(box.ShowAddTask(page), ui::mrCancel);
    EXPECT_EQ(driver_.DialogsDriven(), 1);
}

}  // namespace
}  // namespace dialogs::testing

namespace dialogs::testing {
namespace {

// What `vesk dump` shows of `table`.
std::string Dumped(const std::string& file, const std::string& table) {
    std::ostringstream text;
    vesktool::DumpTable(file, table, text);
    return text.str();
}

// A category never edited (its description never written) stays as it is, byte for byte as
// `vesk dump` shows it, whatever task is written beside it: a write of one row changes no other.
// So also when the tasks or their files were damaged (their newest row cut off the file) and
// the first write writes them again.
TEST_F(TaskDialogs, WritingATaskLeavesACategoryThatWasNeverEditedAsItWas) {
    // Three passes: no damage, then a damaged task table, then a damaged file table.
    for (const char* damaged : {"", "taskd", "taskd2"}) {
        SCOPED_TRACE(damaged);
        const std::string file = dm->VeskDatabase1->FileName();
        // The database is disconnected before the file is removed, and each pass starts from a
        // freshly made file.
        dm->VeskDatabase1->SetConnected(false);
        std::filesystem::remove(file);
        shared::testing::MakeDatabaseFile(file, "all.schema");
        dm->VeskDatabase1->SetConnected(true);
        AddRow(*dm->Ttask, {Text("name", "untouched")});
        AddRow(*dm->Ttask, {Text("name", "other")});
        AddRow(*dm->Ttaskd, {Int("taskid", 2), Text("name", "old"), Text("type", "Upload")});
        AddRow(*dm->Ttaskd2, {Int("id", 1), Text("files", "old.txt")});
        // The row added last is the one LoseFileEnd cuts, so it becomes the damaged newest row.
        if (std::string(damaged) == "taskd")
            AddRow(*dm->Ttaskd, {Int("taskid", 2), Text("name", "cut"), Text("type", "Upload")});
        if (std::string(damaged) == "taskd2")
            AddRow(*dm->Ttaskd2, {Int("id", 1), Text("files", "cut.txt")});
        // The empty name means the undamaged pass, which skips the cut.
        if (*damaged != '\0')
            shared::testing::LoseFileEnd(*dm->VeskDatabase1, 4);
        // The category dump is taken before any write, and it must match byte for byte at the end.
        const std::string categories = Dumped(file, "task");
        tree_.categories = {{1, "untouched"}, {2, "other"}};
        const auto save = [&](std::int32_t editedId, int category, const std::string& name) {
            TForm13 form(tree_, folder_);
            if (editedId != 0)
                form.SetEditMode(editedId, name);
            FillLists(form, 0, category);
            form.Edit1->setText(QString::fromStdString(name));
            form.Memo1->setPlainText("about");
            form.AddFileRow(kA);
            form.Button5Click();
        };
        // Two new tasks, then two edits that move tasks between the categories, then a delete.
        save(0, 0, "in the untouched one");
        save(0, 1, "in the other");
        save(2, 1, "moved to the other");
        save(3, 0, "moved back");
        tasks::DeleteTask(1);
        EXPECT_EQ(Dumped(file, "task"), categories);
        EXPECT_EQ(RowCount(*dm->Ttaskd), 2);
        // No problems are reported once the writes are done, even in the damaged passes.
        EXPECT_EQ(shared::testing::CheckedProblems(file), "");
        std::vector<std::filesystem::path> copies;
        // The ".damaged" copies left in the folder are removed so the next pass does not find
        // them.
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            if (entry.path().filename().string().find(".damaged") != std::string::npos)
                copies.push_back(entry.path());
        }
        for (const std::filesystem::path& copy : copies)
            std::filesystem::remove(copy);
    }
}

// What `vesk dump --salvage` shows of `table`: the rows that can be read whole.
std::string DumpedReadable(const std::string& file, const std::string& table) {
    std::ostringstream text;
    vesk::TSalvageResult salvage;
    // Passing a salvage result makes the dump leave out unreadable rows; the plain dump throws on
    // them, as the next test checks.
    vesktool::DumpTable(file, table, text, {}, {}, &salvage);
    return text.str();
}

// Where the record offset of entry `entry` of `table` lies in the file `bytes`.
std::size_t RecordOffsetAt(const std::string& bytes, const std::string& table, int entry) {
    // Reads a 4-byte value in the machine's byte order at a byte offset in the file.
    const auto i32 = [&](std::size_t at) {
        std::int32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    const std::size_t tab = vesk::format::kTableTabAt;
    // Walks the table directory and compares the name stored at each table header with the
    // requested name. It throws if no table matches.
    for (std::int32_t t = 0; t < i32(tab + vesk::format::kTabCount); ++t) {
        const auto header = static_cast<std::size_t>(
            i32(tab + vesk::format::kTabOffsets + 4 * static_cast<std::size_t>(t)));
        if (std::string(bytes.data() + header) == table)
            return static_cast<std::size_t>(i32(header + vesk::format::kHdrFirstChunk)) + 4 +
                   static_cast<std::size_t>(entry) * vesk::format::kRecordTabEntrySize;
    }
    throw std::runtime_error("no table " + table);
}

// A category that was never edited stays out of every list once its record offset was damaged
// onto the record of a task. The task's record lies edge to edge with its neighbours as it was
// written, the category's lies across them: the category's offset is the damaged one, the
// tasks are sound, and a task is written without asking; the category stays refused, read
// without that row, and is never read from the task's bytes.
TEST_F(TaskDialogs, ACategoryDamagedOntoATaskStaysOutWhenATaskIsWritten) {
    const std::string file = dm->VeskDatabase1->FileName();
    const std::int32_t kept = AddCategory("kept", "about");
    AddCategory("untouched");
    AddRow(*dm->Ttaskd, {Int("taskid", kept), Text("name", "under"), Text("type", "Upload")});
    // The file is disconnected while its bytes are rewritten, then reconnected.
    dm->VeskDatabase1->SetConnected(false);
    {
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The category's record offset now names the task's record.
        std::memcpy(bytes.data() + RecordOffsetAt(bytes, "task", 1),
                    bytes.data() + RecordOffsetAt(bytes, "taskd", 0), 4);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    dm->VeskDatabase1->SetConnected(true);
    const std::string readable = DumpedReadable(file, "task");
    // The salvage dump reads only the "kept" row.
    ASSERT_EQ(readable, "id\tname\tdesc\n1\tkept\tabout\n");

    tasks::TaskValues values;
    values.categoryId = kept;
    values.name = "new";
    values.ftp = "site";
    values.type = "Upload";
    values.files = {kA};
    std::vector<std::string> asked;
    // Every question is recorded and answered yes, so any question at all would show in `asked`.
    shared::SetTableQuestion([&asked](const std::string& text) {
        asked.push_back(text);
        return true;
    });
    const bool added = tasks::AddTask(values).has_value();
    shared::SetTableQuestion(nullptr);
    ASSERT_TRUE(added);
    // The task tables are sound, so the add asks nothing.
    EXPECT_EQ(asked, std::vector<std::string>{});
    EXPECT_EQ(ColumnTexts(*dm->Ttaskd, "name"), (std::vector<std::string>{"under", "new"}));
    // The category table is not rewritten: the salvage dump is unchanged and the plain dump still
    // fails.
    EXPECT_EQ(DumpedReadable(file, "task"), readable);
    EXPECT_THROW(Dumped(file, "task"), vesk::EDatabaseDamaged);
    const std::string problems = shared::testing::CheckedProblems(file);
    EXPECT_NE(problems.find("table 'task'"), std::string::npos) << problems;
    // The damage is reported for "task" but not as a row held for a rewrite.
    EXPECT_EQ(problems.find("held for a row a rewrite left out"), std::string::npos) << problems;
    EXPECT_NO_THROW(Dumped(file, "taskd"));
    // Nothing was rewritten, so no ".damaged" copy is made.
    EXPECT_FALSE(std::filesystem::exists(file + ".damaged"));
}

// Deleting a category when its tasks and their files were damaged (the newest row of each cut
// off the file): each table is written again from its readable rows first, then the category's
// tasks and their files go, and the other category's stay with their ids.
TEST_F(TaskDialogs, DeletingACategoryWritesDamagedTaskTablesAgainFirst) {
    for (const char* damaged : {"taskd", "taskd2"}) {
        SCOPED_TRACE(damaged);
        const std::string file = dm->VeskDatabase1->FileName();
        dm->VeskDatabase1->SetConnected(false);
        std::filesystem::remove(file);
        shared::testing::MakeDatabaseFile(file, "all.schema");
        dm->VeskDatabase1->SetConnected(true);
        const std::int32_t doomed = AddCategory("doomed");
        const std::int32_t kept = AddCategory("kept");
        const std::int32_t gone = AddTask(doomed, "gone", {kA});
        const std::int32_t stays = AddTask(kept, "stays", {kB});
        if (std::string(damaged) == "taskd")
            AddRow(*dm->Ttaskd, {Int("taskid", kept), Text("name", "cut"), Text("type", "Upload")});
        else
            AddRow(*dm->Ttaskd2, {Int("id", stays), Text("files", "cut.txt")});
        // Cutting 4 bytes damages the row added just before, the newest in its table.
        shared::testing::LoseFileEnd(*dm->VeskDatabase1, 4);
        tasks::DeleteCategory(doomed);
        EXPECT_EQ(shared::testing::CheckedProblems(file), "");
        // Writing a damaged table again keeps a ".damaged" copy of the file.
        EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
        const std::vector<tasks::CategoryRows> tree = tasks::ReadTaskTree();
        ASSERT_EQ(tree.size(), 1u);
        ASSERT_EQ(tree[0].tasks.size(), 1u);
        // The kept task keeps its id after the tables are written again.
        EXPECT_EQ(tree[0].tasks[0].id, stays);
        EXPECT_TRUE(tasks::ReadTaskFiles(gone).empty());
        EXPECT_EQ(tasks::ReadTaskFiles(stays), (std::vector<rtaskupdown>{kB}));
        // The copy is removed so the next pass can check that it is made again.
        std::filesystem::remove(file + ".damaged");
    }
}

}  // namespace
}  // namespace dialogs::testing
