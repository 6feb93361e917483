#pragma once

#include <QFileDialog>

namespace pld {

// The open-file dialog of the browse source: program, library, component or any files, from
// the user's desktop, confirmed with "OK".
class CBrowseDlg : public QFileDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Browse";

    explicit CBrowseDlg(QWidget* parent = nullptr);

    // The filter entries as the user reads them, in order.
    static QStringList FilterTexts();
};

} // namespace pld
