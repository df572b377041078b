/*
 * Tests of the options dialog. Each test seeds the rig's tables, shows a TForm2 modally with Run,
 * and works its controls from a driver that runs once the dialog is up. After the dialog closes,
 * the test checks what the tables hold as read back through OptionsTables, how many option reloads
 * the host got, which input boxes and help topics were asked for, and which errors and notices
 * were reported. The damage tests cut the end off the database file before showing the dialog.
 */
#include "dialogs/options_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>

#include "dialogs/testing/dialogs_rig.h"
#include "platform/os/program_folder.h"
#include "platform/ui/handler_guard.h"
#include "platform/ui/modal_result.h"
#include "platform/ui/spin_edit.h"

namespace dialogs::testing {
namespace {

using ui::ClickButton;

// Fixture on top of the dialogs rig: `dm` holds the tables, `ui_` answers and records input boxes,
// `driver_` drives modal dialogs, and `host_` counts option reloads.
class OptionsDialog : public DialogsTest {
  protected:
    // Shows the options dialog (on `page`) and runs `drive` in it; returns the modal result.
    int Run(const std::function<void(TForm2&)>& drive, int page = -1) {
        // The driver is queued before exec() because exec() blocks until the dialog closes.
        // Capturing `drive` by reference is fine because Run does not return before that.
        driver_.Next([&](QDialog& dialog) { drive(static_cast<TForm2&>(dialog)); });
        // The dialog lives on the stack, so it is destroyed when Run returns, just as the opener
        // frees it after it has closed.
        TForm2 options(host_);
        // A negative page leaves PageControl1 on its design page, which the first test shows to be
        // index 0.
        if (page >= 0)
            options.PageControl1->setCurrentIndex(page);
        return options.exec();
    }

    // Two commands, NOOP checked and PWD unchecked, plus one checked extension TXT. Several tests
    // compare lists against exactly these rows.
    void SeedLists() {
        AddRow(*dm->Tantiidle, {Text("command", "NOOP"), Flag("tf", true)});
        AddRow(*dm->Tantiidle, {Text("command", "PWD"), Flag("tf", false)});
        AddRow(*dm->Tascext, {Text("ext", "TXT"), Flag("tf", true)});
    }

    // Reads a list the way the program does, so the checks see what a connection page would load,
    // not what the controls show.
    static std::vector<CheckedText> Entries(vesk::TVeskTable& table, const char* column) {
        return OptionsTables().ReadList(table, column);
    }

    // The start of the engine's damage message, using the rig's folder. Tests compare prefixes
    // with rfind(..., 0) == 0 because the engine's details follow it.
    std::string Damaged() const { return "Database file '" + folder_ + "all.dat' is damaged: "; }
    // The damage of the options in the dialog's words, with the engine's text after it.
    std::string OptionsDamaged() const {
        return "The options (Options dialog): damaged and cannot be read. Open Options and press "
               "OK to write them again; until then no site connects. Details: " +
               Damaged();
    }
    // The text of what `read` throws, "" when it throws nothing.
    static std::string ErrorOf(const std::function<void()>& read) {
        // Only std::exception is caught, so any other throw escapes and fails the test instead of
        // reading as "".
        try {
            read();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

// With an empty options table the show keeps the design values, except the interval, which is
// raised to SpinEdit1's lower bound. OK then inserts exactly one row and asks the host for one
// reload.
TEST_F(OptionsDialog, WithoutAnOptionsRowOkCreatesItWithTheValuesShown) {
    EXPECT_EQ(Run([](TForm2& options) {
                  EXPECT_EQ(options.PageControl1->currentIndex(), 0);
                  EXPECT_EQ(options.PageControl1->tabText(0), "Anti-Idle");
                  EXPECT_EQ(options.PageControl1->tabText(1), "Transfer");
                  EXPECT_EQ(options.PageControl1->tabText(2), "Proxy");
                  EXPECT_EQ(options.PageControl1->tabText(3), "Socks");
                  EXPECT_FALSE(options.CheckBox1->isChecked());
                  EXPECT_EQ(options.SpinEdit1->Value(), 1);  // 0 brought to the lower bound
                  EXPECT_TRUE(options.RadioButton1->isChecked());
                  EXPECT_TRUE(options.RadioButton4->isChecked());
                  EXPECT_TRUE(options.GroupBox6->isHidden());
                  EXPECT_TRUE(options.CheckBox2->isHidden());
                  ClickButton(options, "Button3");
              }),
              ui::mrOk);
    EXPECT_EQ(OptionsTables().ReadOptions(*dm->Toption),
              (OptionsValues{false, 1, "auto", "none", 0, 0, false}));
    EXPECT_EQ(RowCount(*dm->Toption), 1);
    EXPECT_EQ(host_.optionReloads, 1);
    // Every handler opens and closes its own tables, so nothing may stay open once the dialog has
    // closed.
    EXPECT_TRUE(AllTablesClosed());
}

// A stored interval of 150 is shown as 99, SpinEdit1's upper bound. The send buffer keeps -4
// because SpinEdit3 has no bounds.
TEST_F(OptionsDialog, ShowsTheStoredValuesAndOkWritesEveryChoiceBack) {
    SeedLists();
    AddRow(*dm->Toption,
           {Flag("eanti", true), Int("interval", 150), Text("transfermode", "binary"),
            Text("transferc", "quit"), Int("recvb", 8192), Int("sendb", -4), Flag("appe", true)});
    AddRow(*dm->Tproxy, {Text("name", "p1"), Text("server", "p.test"), Text("typename", "Site")});
    AddRow(*dm->Tsocks, {Text("name", "s1"), Text("host", "s.test"), Text("svname", "Socks5")});
    Run([](TForm2& options) {
        EXPECT_TRUE(options.CheckBox1->isChecked());
        // OK writes back the clamped 99, not the stored 150, as the check after the run shows.
        EXPECT_EQ(options.SpinEdit1->Value(), 99);
        EXPECT_TRUE(options.RadioButton3->isChecked());
        EXPECT_TRUE(options.RadioButton6->isChecked());
        EXPECT_EQ(options.SpinEdit2->Value(), 8192);
        EXPECT_EQ(options.SpinEdit3->Value(), -4);
        EXPECT_TRUE(options.CheckBox2->isChecked());
        EXPECT_EQ(options.Commands(), (std::vector<CheckedText>{{"NOOP", true}, {"PWD", false}}));
        EXPECT_EQ(options.Extensions(), (std::vector<CheckedText>{{"TXT", true}}));
        EXPECT_EQ(options.ListView1->topLevelItem(0)->text(1), "p.test");
        EXPECT_EQ(options.ListView1->topLevelItem(0)->text(2), "Site");
        EXPECT_EQ(options.ListView2->topLevelItem(0)->text(2), "Socks5");
        options.CheckBox1->setChecked(false);
        options.RadioButton2->setChecked(true);
        // RadioButton2 is stored as "ascii" and RadioButton7 as "exit". The hidden controls are
        // written like the visible ones.
        options.RadioButton7->setChecked(true);
        options.CheckBox2->setChecked(false);
        options.SpinEdit2->SetValue(0);
        ClickButton(options, "Button3");
    });
    EXPECT_EQ(OptionsTables().ReadOptions(*dm->Toption),
              (OptionsValues{false, 99, "ascii", "exit", 0, -4, false}));
}

// A stored text that is none of the choices leaves the design choice.
TEST_F(OptionsDialog, AnUnknownModeLeavesTheChoice) {
    // The mode texts are matched by case: "Binary" is not "binary", and the empty text matches no
    // choice. Both groups keep their design buttons.
    AddRow(*dm->Toption, {Text("transfermode", "Binary"), Text("transferc", "")});
    Run([](TForm2& options) {
        EXPECT_TRUE(options.RadioButton1->isChecked());
        EXPECT_TRUE(options.RadioButton4->isChecked());
        // reject() closes the dialog without OK, so nothing from the options row is written.
        options.reject();
    });
}

// Traced against the seed: "noop" is brought to upper case, equals NOOP, and selects row 0 instead
// of being added. " noop" keeps its leading space, so it differs and is appended as " NOOP" with
// no row selected. Whitespace-only text and a cancelled box add nothing. "pwd" selects row 1.
// ".txt" is a new extension. "Txt" finds TXT at row 0.
TEST_F(OptionsDialog, AddingACommandOrExtensionFollowsTheCaseAndBlankRules) {
    SeedLists();
    struct Case {
        const char* button;
        std::optional<std::string> typed;  // nullopt: the input box is cancelled
        int selected;                      // the current row afterwards (an addition: none)
    };
    const Case cases[] = {
        {"Button9", "noop", 0},        {"Button9", " noop", -1}, {"Button9", "  \t", -1},
        {"Button9", std::nullopt, -1}, {"Button9", "pwd", 1},    {"Button11", ".txt", -1},
        {"Button11", "Txt", 0},
    };
    Run([&](TForm2& options) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.value_or("<cancel>"));
            ui_.AnswerInput(c.typed);
            // Clearing the current rows first means the row checked afterwards comes from this
            // click alone.
            options.CheckListBox1->setCurrentRow(-1);
            options.CheckListBox2->setCurrentRow(-1);
            ClickButton(options, c.button);
            QListWidget* list =
                std::string(c.button) == "Button9" ? options.CheckListBox1 : options.CheckListBox2;
            EXPECT_EQ(list->currentRow(), c.selected);
        }
        EXPECT_EQ(options.Commands(),
                  (std::vector<CheckedText>{{"NOOP", true}, {"PWD", false}, {" NOOP", true}}));
        EXPECT_EQ(options.Extensions(), (std::vector<CheckedText>{{"TXT", true}, {".TXT", true}}));
        // The added rows exist only in the controls, and Cancel drops them.
        ClickButton(options, "Button4");
    });
    // Seven cases ask seven times, the cancelled box included, and every box opens empty.
    ASSERT_EQ(ui_.Calls().size(), 7u);
    EXPECT_EQ(ui_.Calls()[0].caption, "Input Command");
    EXPECT_EQ(ui_.Calls()[0].text, "");
    EXPECT_EQ(ui_.Calls()[6].caption, "Input filename extension");
    // Cancel writes no list.
    EXPECT_EQ(Entries(*dm->Tantiidle, kCommandColumn),
              (std::vector<CheckedText>{{"NOOP", true}, {"PWD", false}}));
    // Cancel does not make the host reload options.
    EXPECT_EQ(host_.optionReloads, 0);
}

// The input boxes take no more bytes than the columns the lists are stored in (a command 255,
// an extension 64), so OK stores what was entered.
TEST_F(OptionsDialog, TheInputBoxesTakeNoMoreThanTheirColumns) {
    // Answers are queued in the order the boxes will ask: the command first, then the extension.
    Run([&](TForm2& options) {
        ui_.AnswerInput(std::string(255, 'c')).AnswerInput(std::string(64, 'e'));
        ClickButton(options, "Button9");
        ClickButton(options, "Button11");
        ClickButton(options, "Button3");
    });
    ASSERT_EQ(ui_.Calls().size(), 2u);
    EXPECT_EQ(ui_.Calls()[0].maxBytes, 255u);
    EXPECT_EQ(ui_.Calls()[1].maxBytes, 64u);
    // Texts that fill the column exactly are stored whole, upper-cased like any other entry.
    EXPECT_EQ(Entries(*dm->Tantiidle, kCommandColumn),
              (std::vector<CheckedText>{{std::string(255, 'C'), true}}));
    EXPECT_EQ(Entries(*dm->Tascext, kExtensionColumn),
              (std::vector<CheckedText>{{std::string(64, 'E'), true}}));
}

// A check mark of a stored entry is written at once and stays after Cancel; an entry added
// meanwhile gets nothing written.
TEST_F(OptionsDialog, CheckMarksOfStoredEntriesAreWrittenAtOnce) {
    // SYST is added as row 2 and exists only in the control. Rows 0 and 1 are stored, so their
    // check marks are written the moment they change.
    SeedLists();
    Run([&](TForm2& options) {
        ui_.AnswerInput("SYST");
        ClickButton(options, "Button9");
        options.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
        options.CheckListBox1->item(1)->setCheckState(Qt::Checked);
        // Toggling the unstored row writes nothing. After Cancel, SYST is not in the table and its
        // check mark is lost with it.
        options.CheckListBox1->item(2)->setCheckState(Qt::Unchecked);
        options.CheckListBox1->item(2)->setCheckState(Qt::Checked);
        options.CheckListBox2->item(0)->setCheckState(Qt::Unchecked);
        // Each check-mark write closes its table again before the handler returns.
        EXPECT_TRUE(AllTablesClosed());
        ClickButton(options, "Button4");
    });
    EXPECT_EQ(Entries(*dm->Tantiidle, kCommandColumn),
              (std::vector<CheckedText>{{"NOOP", false}, {"PWD", true}}));
    // The extension list follows the same rule: TXT stays unchecked after Cancel.
    EXPECT_EQ(Entries(*dm->Tascext, kExtensionColumn), (std::vector<CheckedText>{{"TXT", false}}));
}

// OK replaces each stored list with the control's rows in their shown order: PWD, then the added
// STAT. Deleting the only extension leaves its table empty.
TEST_F(OptionsDialog, OkRewritesTheListsInTheOrderShown) {
    SeedLists();
    Run([&](TForm2& options) {
        ui_.AnswerInput("stat");
        ClickButton(options, "Button9");
        options.CheckListBox1->setCurrentRow(0);
        ClickButton(options, "Button10");  // deletes NOOP
        options.CheckListBox2->setCurrentRow(-1);
        // Delete with no current row in the extension list is a no-op. The next click, with row 0
        // current, deletes TXT.
        ClickButton(options, "Button12");  // nothing selected: nothing happens
        options.CheckListBox2->setCurrentRow(0);
        ClickButton(options, "Button12");
        ClickButton(options, "Button3");
    });
    EXPECT_EQ(Entries(*dm->Tantiidle, kCommandColumn),
              (std::vector<CheckedText>{{"PWD", false}, {"STAT", true}}));
    EXPECT_TRUE(Entries(*dm->Tascext, kExtensionColumn).empty());
    EXPECT_EQ(host_.optionReloads, 1);
}

// Opens on page 2, Proxy. Remove asks no confirmation and deletes the stored row at once, and
// Cancel does not restore it.
TEST_F(OptionsDialog, RemovingAProxyAsksNothingAndCancelDoesNotUndoIt) {
    AddRow(*dm->Tproxy, {Text("name", "p1")});
    AddRow(*dm->Tproxy, {Text("name", "p2")});
    AddRow(*dm->Tftpsite, {Text("name", "site"), Text("proxy", "p1")});
    Run(
        [&](TForm2& options) {
            // Remove with no current item changes neither the list nor the table.
            options.ListView1->setCurrentItem(nullptr);
            ClickButton(options, "Button5");  // nothing selected
            options.ListView1->setCurrentItem(options.ListView1->topLevelItem(0));
            ClickButton(options, "Button5");
            EXPECT_EQ(options.ListView1->topLevelItemCount(), 1);
            // A row no longer stored stays in the list.
            OpenTable(*dm->Tproxy)->Delete();
            options.ListView1->setCurrentItem(options.ListView1->topLevelItem(0));
            ClickButton(options, "Button5");
            EXPECT_EQ(options.ListView1->topLevelItemCount(), 1);
            ClickButton(options, "Button4");
        },
        2);
    // Both stored proxies are gone: one removed through the dialog, one through the table
    // directly.
    EXPECT_EQ(RowCount(*dm->Tproxy), 0);
    // Removing a proxy leaves a site's reference to that proxy name as it was.
    EXPECT_EQ(ColumnTexts(*dm->Tftpsite, "proxy"), std::vector<std::string>{"p1"});
}

// Edit with no row selected, or on a row no longer stored, opens no entry dialog (the modal
// driver fails a dialog it has no driver for).
TEST_F(OptionsDialog, EditNeedsASelectedStoredRow) {
    // Edit with no current item, and Edit on a row whose stored entry is gone, must both open no
    // entry dialog.
    AddRow(*dm->Tproxy, {Text("name", "p1")});
    AddRow(*dm->Tsocks, {Text("name", "s1")});
    Run([&](TForm2& options) {
        options.ListView1->setCurrentItem(nullptr);
        ClickButton(options, "Button2");
        options.ListView2->setCurrentItem(nullptr);
        ClickButton(options, "Button7");
        OpenTable(*dm->Tproxy)->Delete();
        OpenTable(*dm->Tsocks)->Delete();
        options.ListView1->setCurrentItem(options.ListView1->topLevelItem(0));
        ClickButton(options, "Button2");
        options.ListView2->setCurrentItem(options.ListView2->topLevelItem(0));
        ClickButton(options, "Button7");
        // One driven dialog is the options dialog itself, so neither Edit button opened an entry
        // dialog.
        EXPECT_EQ(driver_.DialogsDriven(), 1);
        EXPECT_TRUE(AllTablesClosed());
        options.reject();
    });
}

// The list's current row without a selection (tabbed into, or Ctrl+clicked off): "&Remove",
// "&Delete" and "&Edit..." act on the selected row only, so they do nothing.
TEST_F(OptionsDialog, TheButtonsLeaveACurrentRowThatIsNotSelected) {
    // A current index with no selection is what a user gets by tabbing into a list or
    // Ctrl+clicking a row off.
    SeedLists();
    AddRow(*dm->Tproxy, {Text("name", "p1")});
    AddRow(*dm->Tsocks, {Text("name", "s1")});
    Run([&](TForm2& options) {
        const auto currentOnly = [](QAbstractItemView& list) {
            // The Clear flag makes row 0 current while emptying the selection. The assert confirms
            // that setup before the buttons are pressed.
            list.selectionModel()->setCurrentIndex(list.model()->index(0, 0),
                                                   QItemSelectionModel::Clear);
            ASSERT_TRUE(list.selectionModel()->selectedIndexes().isEmpty());
        };
        for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(options.ListView1),
                                        static_cast<QAbstractItemView*>(options.ListView2),
                                        static_cast<QAbstractItemView*>(options.CheckListBox1),
                                        static_cast<QAbstractItemView*>(options.CheckListBox2)})
            currentOnly(*list);
        // Remove, Edit and Delete for all four lists are pressed, and each must act on the
        // selection, which is empty.
        for (const char* button :
             {"Button5", "Button8", "Button2", "Button7", "Button10", "Button12"})
            ClickButton(options, button);
        EXPECT_EQ(options.ListView1->topLevelItemCount(), 1);
        EXPECT_EQ(options.ListView2->topLevelItemCount(), 1);
        EXPECT_EQ(options.CheckListBox1->count(), 2);
        EXPECT_EQ(options.CheckListBox2->count(), 1);
        EXPECT_EQ(driver_.DialogsDriven(), 1);  // no entry dialog opened
        options.reject();
    });
    // No stored proxy or SOCKS row was removed either.
    EXPECT_EQ(RowCount(*dm->Tproxy), 1);
    EXPECT_EQ(RowCount(*dm->Tsocks), 1);
}

// Each page asks for its own topic in the help file in the program folder, one request per Help
// click, in page order.
TEST_F(OptionsDialog, HelpShowsTheTopicOfThePageInFront) {
    Run([](TForm2& options) {
        for (int page = 0; page < 4; ++page) {
            options.PageControl1->setCurrentIndex(page);
            ClickButton(options, "Button13");
        }
        options.reject();
    });
    const std::string file = os::ProgramFolder() + "Zantrope.hlp";
    EXPECT_EQ(help_.requests,
              (std::vector<ui::HelpRequest>{
                  {file, "item29"}, {file, "item30"}, {file, "item31"}, {file, "item32"}}));
}

// A text the table refuses ends OK with the dialog open and the lists as they were; a second
// OK after the correction writes everything.
TEST_F(OptionsDialog, ATableErrorInOkKeepsTheDialogOpenAndTheStoredListsWhole) {
    // The error handler collects what the handler guard passes on when a handler throws.
    SeedLists();
    std::vector<std::string> errors;
    ui::ScopedApplicationErrorHandler handler(
        [&](std::exception_ptr error) { errors.push_back(ui::ErrorText(error)); });
    EXPECT_EQ(Run([&](TForm2& options) {
                  // The answer is 300 bytes, longer than the 255-byte command column, so the table
                  // refuses it when OK writes the list.
                  ui_.AnswerInput(std::string(300, 'x'));
                  ClickButton(options, "Button9");
                  ClickButton(options, "Button3");
                  // After the failed OK the dialog is still open, every table is closed, and the
                  // stored command list still holds the seed rows.
                  EXPECT_TRUE(options.isVisible());
                  EXPECT_TRUE(AllTablesClosed());
                  EXPECT_EQ(Entries(*dm->Tantiidle, kCommandColumn),
                            (std::vector<CheckedText>{{"NOOP", true}, {"PWD", false}}));
                  // Deleting the overlong row (row 2) and pressing OK again succeeds and closes
                  // the dialog with mrOk.
                  options.CheckListBox1->setCurrentRow(2);
                  ClickButton(options, "Button10");
                  ClickButton(options, "Button3");
              }),
              ui::mrOk);
    // Only the failed OK reached the error handler. The host reloaded only after the successful
    // OK.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(host_.optionReloads, 1);
    // The second OK writes the options row anew rather than adding a second one.
    EXPECT_EQ(RowCount(*dm->Toption), 1);
}

// The file lost the end of the options row, which every connect reads: the dialog shows the
// lists and, for the options, its design values, and reports the damage; OK empties the table
// and writes the row shown, which the options' readers then find. The lists keep their rows.
TEST_F(OptionsDialog, OkWritesTheOptionsRowAgainIntoATableRefusedAsDamaged) {
    // The options row is added last, so cutting 20 bytes off the file damages it. The assert
    // confirms that reading the options alone now fails with the dialog's damage message.
    SeedLists();
    AddRow(*dm->Toption, {Int("interval", 45), Text("transfermode", "binary")});
    shared::testing::LoseFileEnd(*dm->VeskDatabase1, 20);
    ASSERT_EQ(ErrorOf([] { OptionsTables().ReadOptions(*dm->Toption); }).rfind(OptionsDamaged(), 0),
              0u);
    std::vector<std::string> notices;
    // Table notices are collected here, separately from errors that reach the application error
    // handler.
    shared::SetTableNotice([&](const std::string& text) { notices.push_back(text); });
    std::vector<std::string> errors;
    ui::ScopedApplicationErrorHandler handler(
        [&](std::exception_ptr error) { errors.push_back(ui::ErrorText(error)); });
    EXPECT_EQ(Run([&](TForm2& options) {
                  EXPECT_EQ(options.Commands(),
                            (std::vector<CheckedText>{{"NOOP", true}, {"PWD", false}}));
                  EXPECT_EQ(options.Extensions(), (std::vector<CheckedText>{{"TXT", true}}));
                  // The anti-idle switch, interval 30, Auto mode and receive buffer 2048 are the
                  // design values that the refused table left in place.
                  EXPECT_TRUE(options.CheckBox1->isChecked());
                  EXPECT_EQ(options.SpinEdit1->Value(), 30);
                  EXPECT_TRUE(options.RadioButton1->isChecked());
                  EXPECT_EQ(options.SpinEdit2->Value(), 2048);
                  options.SpinEdit1->SetValue(40);
                  ClickButton(options, "Button3");
              }),
              ui::mrOk);
    // The only error is the one reported by the show. The OK that rewrites the table reports none.
    ASSERT_EQ(errors.size(), 1u);  // the show's
    EXPECT_EQ(errors[0].rfind(OptionsDamaged(), 0), 0u) << errors[0];
    // The lost row is written again from nothing, the damaged file kept beside it.
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "The options (Options dialog): written again from the 0 options that "
                           "could still be read; 1 could not. The damaged file is kept as '" +
                           folder_ + "all.dat.damaged'."}));
    shared::SetTableNotice(nullptr);
    // An empty problem report means the rewritten file checks out whole.
    EXPECT_EQ(shared::testing::CheckedProblems(folder_ + "all.dat"), "");
    // The row written is what the dialog showed, design values plus the interval changed to 40.
    // The seeded lists keep their rows.
    EXPECT_EQ(OptionsTables().ReadOptions(*dm->Toption),
              (OptionsValues{true, 40, "auto", "none", 2048, 1024, true}));
    EXPECT_EQ(RowCount(*dm->Toption), 1);
    EXPECT_EQ(Entries(*dm->Tantiidle, kCommandColumn),
              (std::vector<CheckedText>{{"NOOP", true}, {"PWD", false}}));
    EXPECT_EQ(host_.optionReloads, 1);
    EXPECT_TRUE(AllTablesClosed());
}

// A damaged command list (its last row lost): the dialog shows the commands that can still be
// read beside the options row, the extensions and the proxies, and the damage is told in the
// dialog's words; OK writes the list again from what the dialog shows, the damaged file kept.
TEST_F(OptionsDialog, ADamagedListShowsItsReadableRowsAndOkWritesItAgain) {
    // The commands are added last, so losing the end of the file costs only the last one, NOOP.
    // The options row and the other tables stay readable.
    AddRow(*dm->Toption, {Int("interval", 45), Text("transfermode", "binary")});
    AddRow(*dm->Tascext, {Text("ext", "TXT"), Flag("tf", true)});
    AddRow(*dm->Tproxy, {Text("name", "p1"), Text("server", "p.test"), Text("typename", "Site")});
    AddRow(*dm->Tantiidle, {Text("command", "PWD"), Flag("tf", false)});
    AddRow(*dm->Tantiidle, {Text("command", "NOOP"), Flag("tf", true)});
    shared::testing::LoseFileEnd(*dm->VeskDatabase1, 20);
    std::vector<std::string> notices;
    shared::SetTableNotice([&](const std::string& text) { notices.push_back(text); });
    std::vector<std::string> errors;
    ui::ScopedApplicationErrorHandler handler(
        [&](std::exception_ptr error) { errors.push_back(ui::ErrorText(error)); });
    EXPECT_EQ(Run([&](TForm2& options) {
                  EXPECT_EQ(options.Commands(), (std::vector<CheckedText>{{"PWD", false}}));
                  EXPECT_EQ(options.Extensions(), (std::vector<CheckedText>{{"TXT", true}}));
                  EXPECT_EQ(options.ListView1->topLevelItemCount(), 1);
                  EXPECT_EQ(options.SpinEdit1->Value(), 45);
                  EXPECT_TRUE(options.RadioButton3->isChecked());
                  ClickButton(options, "Button3");
              }),
              ui::mrOk);
    shared::SetTableNotice(nullptr);
    // A damaged list is reported as a notice at show time, not as an error, so the error handler
    // gets nothing.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Two notices: one at the show saying what was kept, and one at OK saying the list was written
    // again.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].rfind("The anti-idle commands (Options, Anti-Idle): damaged. 1 command "
                               "could still be read and is shown; 1 could not. Press OK in the "
                               "Options dialog",
                               0),
              0u)
        << notices[0];
    EXPECT_NE(notices[0].find("Details: " + Damaged()), std::string::npos);
    EXPECT_EQ(notices[1],
              "The anti-idle commands (Options, Anti-Idle): written again from the 1 "
              "command that could still be read; 1 could not. The damaged file is "
              "kept as '" +
                  folder_ + "all.dat.damaged'.");
    // The rewritten list holds only the readable PWD row, and the options row keeps its stored
    // interval and mode.
    EXPECT_EQ(Entries(*dm->Tantiidle, kCommandColumn), (std::vector<CheckedText>{{"PWD", false}}));
    EXPECT_EQ(OptionsTables().ReadOptions(*dm->Toption),
              (OptionsValues{false, 45, "binary", "none", 0, 0, false}));
    EXPECT_EQ(host_.optionReloads, 1);
    EXPECT_TRUE(AllTablesClosed());
    EXPECT_EQ(shared::testing::CheckedProblems(folder_ + "all.dat"), "");
}

}  // namespace
}  // namespace dialogs::testing
