/*
 * Shows four version strings of one definition in read-only fields, titled with its name. The
 * constructor builds from a default record when none is given, so it does not dereference a null
 * record; exec then refuses to open, telling the user no application is selected.
 */
#include "details/CVersionBlockDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "StringTable.h"
#include "model/CAppDef.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "ui/QtText.h"

namespace pld {

CVersionBlockDlg::CVersionBlockDlg(Prompts& prompts, const CAppDef* record, QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_pRecord(record)
{
    const CAppDef empty;
    const CAppDef& shown = record ? *record : empty;
    setWindowTitle(ToQString(Format(LoadString(ids::kVersionBlockTitle), shown.m_strName)));

    auto* fields = new QFormLayout;
    fields->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Each row pairs a label with the record string it shows; the names below give the fields'
    // object names in the same order.
    const std::pair<const char*, const std::string*> rows[] = {
        {"Product Name", &shown.m_strVerProduct},
        {"Company Name", &shown.m_strVerCompany},
        {"Version", &shown.m_strVerVersion},
        {"Language", &shown.m_strVerLanguage},
    };
    const char* const names[] = {"product", "company", "version", "language"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto* field = new QLineEdit(ToQString(*rows[i].second), this);
        field->setReadOnly(true);
        field->setObjectName(names[i]);
        // Cursor at the start, so a long value shows its beginning.
        field->setCursorPosition(0);
        field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 40);
        auto* label = new QLabel(tr(rows[i].first), this);
        label->setBuddy(field);
        fields->addRow(label, field);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("OK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(layout->spacing());
    layout->addWidget(buttons);
    // Fixed size: the dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

int CVersionBlockDlg::exec()
{
    // Without a record the dialog is never shown and the result is Rejected.
    if (!m_pRecord) {
        m_prompts.Tell(LoadString(ids::kNoApplicationSelected), PromptIcon::Exclamation);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

} // namespace pld
