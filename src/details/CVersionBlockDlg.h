#pragma once

#include <QDialog>

class QLineEdit;

namespace pld {

class CAppDef;
class Prompts;

// Shows the version resource block of one definition, read-only.
class CVersionBlockDlg : public QDialog {
    Q_OBJECT
public:
    CVersionBlockDlg(Prompts& prompts, const CAppDef* record, QWidget* parent = nullptr);

    // Without a record there is nothing to show: the user is told so instead.
    int exec() override;

private:
    Prompts& m_prompts;
    const CAppDef* m_pRecord;
};

} // namespace pld
