#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace pld {

// Moves auto-discovered applications between the names shown in the choose list and the
// names hidden from it. The caller's two arrays are filled from the lists on OK.
class CFilterDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Filter Auto Discovered Applications";

    CFilterDlg(std::vector<std::string>& view, std::vector<std::string>& hide, QWidget* parent = nullptr);

    QListWidget* ViewList() const { return m_lstView; }
    QListWidget* HideList() const { return m_lstHide; }
    QPushButton* AddButton() const { return m_btnAdd; }
    QPushButton* RemoveButton() const { return m_btnRemove; }
    QPushButton* OkButton() const { return m_btnOk; }

public slots:
    void accept() override;

private:
    void OnAdd();
    void OnRemove();
    // Moves the selected entries from one list to the other.
    void Move(QListWidget& from, QListWidget& to);
    void UpdateButtons();

    std::vector<std::string>& m_astrView;
    std::vector<std::string>& m_astrHide;
    QListWidget* m_lstView;
    QListWidget* m_lstHide;
    QPushButton* m_btnAdd;
    QPushButton* m_btnRemove;
    QPushButton* m_btnOk;
};

} // namespace pld
