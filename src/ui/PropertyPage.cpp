/*
 * Ties a page's life to DataExchange: UpdateData builds one exchange per pass in the chosen
 * direction and reports whether every field accepted it. InitialiseOnce lets OnInitDialog load the
 * controls on the first show only, later visits reload them in OnSetActive, and leaving saves them
 * in OnKillActive.
 */
#include "ui/PropertyPage.h"

#include "ui/DataExchange.h"

namespace pld {

PropertyPage::PropertyPage(Prompts& prompts, QString title, QWidget* parent)
    : QWidget(parent), m_prompts(prompts), m_title(std::move(title))
{
}

bool PropertyPage::UpdateData(bool save)
{
    DataExchange exchange(m_prompts, save, DecimalSeparator());
    DoDataExchange(exchange);
    return exchange.Ok();
}

void PropertyPage::InitialiseOnce()
{
    if (m_initialised)
        return;
    m_initialised = true;
    OnInitDialog();
}

void PropertyPage::OnInitDialog()
{
    UpdateData(false);
}

void PropertyPage::DoDataExchange(DataExchange&) {}

bool PropertyPage::OnSetActive()
{
    // The first visit comes straight after OnInitDialog, which loaded the controls.
    if (!std::exchange(m_firstActivation, false))
        UpdateData(false);
    return true;
}

bool PropertyPage::OnKillActive()
{
    // A refused field returns false here, which keeps the sheet on this page.
    return UpdateData(true);
}

} // namespace pld
