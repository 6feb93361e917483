#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "DesktopSession.h"
#include "UserScript.h"
#include "wizard/CLicensesDlg.h"
#include "wizard/CNameDlg.h"
#include "wizard/CWizSheet.h"

// What a user does in the wizard's windows, step by step, for the scripts of UserScript.h.
namespace pld::test {

template <typename Page>
inline Page* Shown(CWizSheet* sheet)
{
    return qobject_cast<Page*>(sheet->ActivePage());
}

// The wizard shows the page, in front.
template <typename Page>
inline std::function<bool()> Showing(CWizSheet* sheet)
{
    return [sheet] { return Shown<Page>(sheet) != nullptr && QApplication::activeWindow() == sheet; };
}

inline std::function<bool()> HasFocus(QWidget* widget)
{
    return [widget] { return QApplication::focusWidget() == widget; };
}

// The round button of a radio button.
inline QPoint IndicatorOf(QRadioButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button).center();
}

// The check box of an entry of a check list, in its viewport.
inline QPoint CheckBoxOf(QListWidget* list, QListWidgetItem* item)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
}

// The middle of one cell of a row, in the viewport.
inline QPoint CellOf(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    const QHeaderView* header = tree->header();
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            tree->visualItemRect(item).center().y()};
}

// Clicks into a text box and types over what it holds.
inline UserScript TypeOver(User& user, QLineEdit* edit, QString text)
{
    co_await user.Click(edit);
    co_await user.Until("the box to have the focus", HasFocus(edit));
    co_await user.Key(Qt::Key_A, Qt::ControlModifier);
    co_await user.Type(text);
    co_await user.Until(text, [edit, &text] { return edit->text() == text; });
}

// Opens a drop-down list with the mouse and clicks one of its entries.
inline UserScript PickFromDropDown(User& user, QComboBox* combo, QString entry)
{
    const int row = combo->findText(entry);
    PLD_USER_VERIFY(user, row >= 0);
    co_await user.Click(combo);
    QAbstractItemView* view = combo->view();
    co_await user.Until("the drop-down list", [view] { return view->isVisible(); });
    // A click on the list sooner than a double click would be counts as the end of the one
    // that opened it.
    co_await user.Pause(std::chrono::milliseconds(QApplication::doubleClickInterval() + 50));
    co_await user.Click(view->viewport(), view->visualRect(combo->model()->index(row, 0)).center());
    co_await user.Until(entry, [combo, &entry] {
        return combo->currentText() == entry && !combo->view()->isVisible();
    });
}

// Clicks the check box of an entry of a check list.
inline UserScript CheckWithMouse(User& user, QListWidget* list, QString name)
{
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    PLD_USER_VERIFY(user, found.size() == 1);
    QListWidgetItem* item = found.front();
    co_await user.Click(list->viewport(), CheckBoxOf(list, item));
    co_await user.Until(name + " checked", [item] { return item->checkState() == Qt::Checked; });
}

// Moves down a check list that has the keyboard's focus to an entry and checks it with Space.
inline UserScript CheckWithKeyboard(User& user, QListWidget* list, QString name)
{
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    PLD_USER_VERIFY(user, found.size() == 1 && list->hasFocus());
    QListWidgetItem* item = found.front();
    while (list->currentItem() != item) {
        PLD_USER_VERIFY(user, list->currentRow() < list->row(item));
        const int from = list->currentRow();
        co_await user.Key(Qt::Key_Down);
        co_await user.Until("the next entry", [list, from] { return list->currentRow() != from; });
    }
    co_await user.Key(Qt::Key_Space);
    co_await user.Until(name + " checked", [item] { return item->checkState() == Qt::Checked; });
}

// Licence counts by server, as the Licenses dialog lists the servers.
using Counts = std::vector<std::pair<QString, QString>>;

enum class CountEdit { DoubleClick, EditButton };

// Sets the licence counts of the definition that the Licenses dialog shows, server by server:
// a double click on the count, or a click on the row and on Edit; then the number typed over
// the old one and Enter.
inline UserScript EnterCounts(User& user, CLicensesDlg* dialog, Counts counts, CountEdit how)
{
    QTreeWidget* rows = dialog->LicenseList();
    for (const auto& entry : counts) {
        const QList<QTreeWidgetItem*> found =
            rows->findItems(entry.first, Qt::MatchExactly, CLicensesDlg::kServerColumn);
        PLD_USER_VERIFY(user, found.size() == 1);
        QTreeWidgetItem* row = found.front();
        if (how == CountEdit::DoubleClick) {
            co_await user.DoubleClick(rows->viewport(), CellOf(rows, row, CLicensesDlg::kCountColumn));
        } else {
            co_await user.Click(rows->viewport(), CellOf(rows, row, CLicensesDlg::kServerColumn));
            co_await user.Until("the row chosen", [rows, row] { return rows->currentItem() == row; });
            co_await user.Click(dialog->EditButton());
        }
        co_await user.Until("the count's editor", [rows] {
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return editor && rows->isAncestorOf(editor);
        });
        co_await user.Key(Qt::Key_A, Qt::ControlModifier);
        co_await user.Type(entry.second);
        co_await user.Key(Qt::Key_Return);
        const QString count = entry.second;
        co_await user.Until("the count " + count,
                            [row, &count] { return row->text(CLicensesDlg::kCountColumn) == count; });
    }
}

// Types a name into the name dialog in front and presses Enter.
inline UserScript AnswerName(User& user, QString caption, QString name)
{
    CNameDlg* dialog = co_await user.Modal<CNameDlg>("the name dialog " + caption);
    PLD_USER_VERIFY(user, dialog->windowTitle() == caption);
    co_await user.Key(Qt::Key_A, Qt::ControlModifier);
    co_await user.Type(name);
    co_await user.Key(Qt::Key_Return);
    co_await user.Until("the name dialog to close",
                        [] { return !qobject_cast<CNameDlg*>(QApplication::activeModalWidget()); });
}

// Types a host path into the file dialog in front and presses Enter.
inline UserScript AnswerFileDialog(User& user, QString title, QString path)
{
    QFileDialog* dialog = co_await user.Modal<QFileDialog>("the file dialog " + title);
    PLD_USER_VERIFY(user, dialog->windowTitle() == title);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    PLD_USER_VERIFY(user, name != nullptr);
    co_await TypeOver(user, name, path);
    co_await user.Key(Qt::Key_Return);
    co_await user.Until("the file dialog to close",
                        [] { return !qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
}

// The main window after the distribution: the session's results are shown; Print, then Exit.
inline UserScript PrintAndExit(User& user, Desktop& desktop, bool byKeyboard)
{
    CMainDlg& window = desktop.Window();
    co_await user.Until("the session's results", [&window] {
        return window.RunStep() == 0 && window.PrintButton()->isEnabled() && window.isActiveWindow();
    });
    if (byKeyboard)
        co_await user.Key(Qt::Key_P, Qt::AltModifier);
    else
        co_await user.Click(window.PrintButton());
    co_await user.Until("the report", [&desktop] { return desktop.Printed().size() == 1; });
    if (byKeyboard)
        co_await user.Key(Qt::Key_X, Qt::AltModifier);
    else
        co_await user.Click(window.ExitButton());
}

} // namespace pld::test
