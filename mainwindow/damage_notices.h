#pragma once
// The main window's notices about damaged lists (shared/damaged_tables.h): a list read on its
// readable rows, or written again from them. Every notice is kept until the user has seen it
// whole, at any window width, and none replaces another:
// - The box "Damaged lists" shows the notices not yet seen, one paragraph each, in a
//   read-only text that wraps its words and scrolls; Close closes it. It is not modal: the
//   window goes on while it is open, and a notice told while it is open is added to it.
// - A notice told while the box is closed waits in the status line on the button "Damaged
//   lists: N notices not yet read", whose tool tip holds their whole text; a click opens the
//   box with them. Once the box showed them, they are seen and the button goes.
// - Held (the window's first show): the notices wait, and Release opens the box with all of
//   them at once, so a start with several damaged lists names every one in one box.
// The same text told again while it waits is kept once.
#include <QObject>

#include <string>
#include <vector>

class QDialog;
class QMainWindow;
class QPlainTextEdit;
class QToolButton;

class TDamageNotices : public QObject {
    Q_OBJECT

  public:
    // Puts the button into `window`'s status line (hidden while no notice waits); the box is
    // made at its first show, modeless, with `window` as parent. Both belong to the window.
    explicit TDamageNotices(QMainWindow& window);

    // Keeps `text` as described above.
    void Tell(const std::string& text);
    // Holds the notices told until Release.
    void Hold();
    // Ends the hold; opens the box when notices wait (also those told before the hold).
    void Release();
    // Opens (or raises) the box with every notice not yet seen; nothing when none waits.
    void ShowWaiting();

    // The notices not yet seen, oldest first.
    const std::vector<std::string>& Waiting() const { return waiting_; }
    // The status line's button; hidden while no notice waits.
    QToolButton* Button() const { return button_; }
    // The box (nullptr before its first show) and its text.
    QDialog* Box() const { return box_; }
    std::string BoxText() const;

  private:
    void MakeBox();
    void ShowButton();

    QMainWindow& window_;
    QToolButton* button_;
    QDialog* box_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    std::vector<std::string> waiting_;
    bool held_ = false;
};
