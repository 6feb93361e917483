/*
 * Builds a modeless window whose one list fills it edge to edge, and opens it at its screen's
 * top-left corner.
 */
#include "wizard/CDebugDlg.h"

#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace pld {

CDebugDlg::CDebugDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Debug Window"));
    // Its own window beside the main one, never modal.
    setWindowFlag(Qt::Window);
    setModal(false);
    m_pList = new QListWidget(this);
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the list reach the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pList);
    resize(320, 240);
}

void CDebugDlg::Open()
{
    const QScreen* screen = this->screen();
    // Without a screen the window keeps its position and is still shown.
    if (screen)
        move(screen->geometry().topLeft());
    show();
}

} // namespace pld
