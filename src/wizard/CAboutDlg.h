#pragma once

#include <QDialog>

namespace pld {

// "About Pellucidor Application Assistant": the program icon, its name and version, OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace pld
