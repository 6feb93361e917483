#pragma once

#include <QDialog>

class QListWidget;

namespace pld {

// "Debug Window": a modeless window whose one list always fills it. Nothing writes into it.
class CDebugDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDebugDlg(QWidget* parent = nullptr);

    QListWidget* List() const { return m_pList; }

    // Moves to the screen's top-left corner, keeping the size, and shows itself.
    void Open();

private:
    QListWidget* m_pList = nullptr;
};

} // namespace pld
