/*
 * Asks for one name in a fixed-size dialog. At the first show, OnInitDialog puts in any caption
 * and prompt set through the setters and loads m_strName into the field through a loading
 * DataExchange. accept copies the field back through a saving exchange and closes only when that
 * succeeds. The setters therefore take effect only before the first show.
 */
#include "wizard/CNameDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/DataExchange.h"
#include "ui/QtText.h"

namespace pld {

CNameDlg::CNameDlg(QWidget* parent, Prompts& prompts, std::string_view initialName)
    : QDialog(parent),
      m_strName(initialName),
      m_prompts(prompts),
      m_promptLabel(new QLabel(kDefaultPrompt, this)),
      m_nameEdit(new QLineEdit(this))
{
    setWindowTitle(kDefaultCaption);
    m_promptLabel->setBuddy(m_nameEdit);
    // The exchange is given the same limit of kMaxNameLength characters.
    m_nameEdit->setMaxLength(kMaxNameLength);
    // Room for most names without scrolling; the field keeps its limit whatever its width.
    m_nameEdit->setMinimumWidth(m_nameEdit->fontMetrics().averageCharWidth() * 40);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    m_cancelButton = buttons->button(QDialogButtonBox::Cancel);
    m_okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNameDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNameDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_promptLabel);
    layout->addWidget(m_nameEdit);
    layout->addSpacing(layout->spacing());
    layout->addWidget(buttons);
    // The dialog keeps its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CNameDlg::showEvent(QShowEvent* event)
{
    // Runs once, before the base class shows the window.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CNameDlg::OnInitDialog()
{
    m_initialised = true;
    if (!m_strCaption.empty())
        setWindowTitle(ToQString(m_strCaption));
    if (!m_strPrompt.empty())
        m_promptLabel->setText(ToQString(m_strPrompt));
    DataExchange exchange(m_prompts, false);
    exchange.Text(*m_nameEdit, m_strName, kMaxNameLength);
    // Typing replaces the initial name instead of adding to it.
    m_nameEdit->selectAll();
    m_nameEdit->setFocus(Qt::OtherFocusReason);
}

void CNameDlg::accept()
{
    DataExchange exchange(m_prompts, true);
    exchange.Text(*m_nameEdit, m_strName, kMaxNameLength);
    // When the exchange fails, the dialog stays open with the text as typed, and m_strName is not
    // relied on.
    if (exchange.Ok())
        QDialog::accept();
}

} // namespace pld
