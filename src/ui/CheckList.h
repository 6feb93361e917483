#pragma once

#include <QElapsedTimer>
#include <QListWidget>

namespace pld {

// A list whose entries have check boxes, where typing only moves the current entry: the
// entry's box alone changes its check (Space on the current entry, a click on the box). A
// blank typed within a name, while the list still gathers the typed text into one search,
// goes on with the search instead of changing the check of the entry reached so far.
class CheckList : public QListWidget {
    Q_OBJECT
public:
    explicit CheckList(QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Since the last typed text of a search; invalid when no search is under way.
    QElapsedTimer m_sinceTyped;
};

} // namespace pld
