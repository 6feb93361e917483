/*
 * Edits the recognition criteria of one program record on a tabbed sheet page. The constructor
 * copies the record, or a default record, into members and builds the controls. OnInitDialog fills
 * the lists, applies the platform, operator and generic rules, and only then connects signals.
 * Leaving the page moves fields into members, runs four checks and turns list choices into letters
 * and a platform number. SaveTo writes the members back, turning display dates into stored dates
 * with their seconds form; the record changes nowhere else.
 */
#include "details/CCriteriaPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QValidator>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "details/CVersionBlockDlg.h"
#include "details/DetailsSheetState.h"
#include "model/CAppDef.h"
#include "model/CDateFormat.h"
#include "model/CriteriaChecks.h"
#include "platform/DriveTable.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "ui/DataExchange.h"
#include "ui/DirectoryPicker.h"
#include "ui/QtText.h"

namespace pld {

namespace {

// Each limit is used twice: as the field's setMaxLength and as the length handed to the data
// exchange for the same member.
constexpr int kFileNameLimit = 12;
constexpr int kPathLimit = 255;
constexpr int kSizeLimit = 9;
constexpr int kDateLimit = 10;
// The definitions file reads its values into 256-byte buffers.
constexpr int kWindowTextLimit = 255;

// Upper case as it is typed, for every letter whose capital the servers' files can hold.
QString UpperCaseKeepable(const QString& text)
{
    // The copy is changed character by character, so its length never changes; characters whose
    // capital equals themselves, such as digits and dots, pass unchanged.
    QString upper = text;
    for (QChar& c : upper) {
        const QChar capital = c.toUpper();
        // A capital is taken only when FirstUnrepresentable reports no unrepresentable character
        // (a negative index); otherwise the typed lower-case letter stays, so "a" becomes "A" only
        // if "A" can be held.
        if (capital != c && FirstUnrepresentable(QString(capital)) < 0)
            c = capital;
    }
    return upper;
}

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input and always answers Acceptable, so this validator never refuses text; it
    // only changes case. The cursor position is left alone, which still fits because the length is
    // unchanged.
    State validate(QString& input, int&) const override
    {
        input = UpperCaseKeepable(input);
        return Acceptable;
    }
};

QString TableText(int id)
{
    return ToQString(LoadString(id));
}

// A control that disappears keeps its place, so that the page does not move under the user.
void KeepPlaceWhenHidden(QWidget* widget)
{
    // Without this the grid would close the gap of a hidden value or window field, and the columns
    // beside it would shift whenever a rule hides it.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void SelectOperator(QComboBox& combo, const std::string& letter)
{
    // A letter that OperatorFromLetter does not know, or an empty one, gives index -1, which shows
    // no selection; a known letter selects the row numbered by its enum value.
    CriteriaOperator op = CriteriaOperator::All;
    combo.setCurrentIndex(OperatorFromLetter(letter, op) ? static_cast<int>(op) : -1);
}

QStringList OperatorEntries()
{
    // The row index is cast to and from CriteriaOperator elsewhere, so these rows must keep the
    // order of that enum.
    return {TableText(ids::kOperatorAll), TableText(ids::kOperatorEqual), TableText(ids::kOperatorLess),
            TableText(ids::kOperatorGreater), TableText(ids::kOperatorBetween)};
}

// Gives a list the width of its longest entry before it has any.
void ReserveWidthFor(QComboBox& combo, const QStringList& entries)
{
    // The entries stay only long enough for sizeHint to measure them; clear then empties the list
    // while the minimum width remains set.
    combo.addItems(entries);
    combo.setMinimumWidth(combo.sizeHint().width());
    combo.clear();
}

// The stored letter of an operator entry: its first character.
std::string FirstCharacter(const std::string& text)
{
    // An empty text gives an empty letter, which SaveTo treats as no selection and so leaves the
    // stored letter unchanged.
    return text.empty() ? std::string() : text.substr(0, 1);
}

} // namespace

CCriteriaPage::CCriteriaPage(CAssistantApp& app, DetailsSheetState& state, CAppDef* record)
    : PropertyPage(app.GetPlatform().prompts, "Criteria"),
      m_app(app),
      m_state(state),
      m_pDateFormat(&app.m_DateFormat),
      m_pRecord(record)
{
    // With a null record every member starts from a default-constructed CAppDef.
    const CAppDef defaults;
    const CAppDef& source = record ? *record : defaults;
    m_strPath = source.m_strPath;
    m_strFileName = source.m_strFileName;
    m_strWindowTitle = source.m_strWindowTitle;
    m_nTitlePosition = source.m_nTitlePosition;
    m_strWindowClass = source.m_strWindowClass;
    m_strSizeLow = source.m_strSizeLow;
    m_strSizeHigh = source.m_strSizeHigh;
    m_bUseVersionBlock = source.m_bUseVersionBlock;
    m_bGenericCriteria = source.m_bGenericCriteria;
    m_nPlatform = source.m_nPlatform;
    // Any one of the four version strings being non-empty counts as version data; that flag gates
    // both version buttons in the rules below.
    m_bVersionData = !source.m_strVerProduct.empty() || !source.m_strVerCompany.empty() ||
                     !source.m_strVerVersion.empty() || !source.m_strVerLanguage.empty();

    // Stored dates are month/day/year with "/"; the fields show the user's form.
    const auto displayDate = [this](const std::string& stored) {
        if (stored.empty())
            return std::string();
        // The stored text is parsed with "/" separators; a date that does not parse is shown
        // exactly as stored rather than blanked.
        const ParsedDate date = m_pDateFormat->ParseDate(stored, "/", 0);
        return date.valid ? m_pDateFormat->FormatDate(date.year, date.month, date.day) : stored;
    };
    m_strDateLow = displayDate(source.m_strDateLow);
    m_strDateHigh = displayDate(source.m_strDateHigh);

    // The controls exist from construction on, but their lists stay empty until OnInitDialog fills
    // them.
    BuildControls();
}

void CCriteriaPage::BuildControls()
{
    // Every control gets the page as parent, so Qt deletes it with the page; the member pointers
    // do not own them.
    m_comboPlatform = new QComboBox(this);
    m_comboDrives = new QComboBox(this);
    m_editPath = new QLineEdit(this);
    m_btnBrowse = new QPushButton(tr("&Browse"), this);
    m_editFileName = new QLineEdit(this);
    m_comboSize = new QComboBox(this);
    m_editSizeLow = new QLineEdit(this);
    m_labelSizeAnd = new QLabel(tr("and"), this);
    m_editSizeHigh = new QLineEdit(this);
    m_comboDate = new QComboBox(this);
    m_editDateLow = new QLineEdit(this);
    m_labelDateAnd = new QLabel(tr("and"), this);
    m_editDateHigh = new QLineEdit(this);
    m_editTitle = new QLineEdit(this);
    m_editPosition = new QLineEdit(this);
    m_editClass = new QLineEdit(this);
    m_btnVersion = new QCheckBox(tr("&Use Version Resource Block"), this);
    m_btnViewVersion = new QPushButton(tr("&View Version Resource Block"), this);
    m_btnGeneric = new QCheckBox(tr("Use &Generic Recognition Criteria"), this);

    // Names for tests and for the screen reader's "which field" questions.
    const std::pair<QWidget*, const char*> names[] = {
        {m_comboPlatform, "platform"},   {m_comboDrives, "drives"},       {m_editPath, "path"},
        {m_btnBrowse, "browse"},         {m_editFileName, "fileName"},    {m_comboSize, "sizeOperator"},
        {m_editSizeLow, "sizeLow"},      {m_editSizeHigh, "sizeHigh"},    {m_comboDate, "dateOperator"},
        {m_editDateLow, "dateLow"},      {m_editDateHigh, "dateHigh"},    {m_editTitle, "windowTitle"},
        {m_editPosition, "titlePosition"}, {m_editClass, "windowClass"}, {m_btnVersion, "useVersionBlock"},
        {m_btnViewVersion, "viewVersionBlock"}, {m_btnGeneric, "generic"},
    };
    for (const auto& [widget, name] : names)
        widget->setObjectName(name);
    m_labelSizeAnd->setObjectName("sizeAnd");
    m_labelDateAnd->setObjectName("dateAnd");
    m_editSizeLow->setAccessibleName(tr("File Size"));
    m_editSizeHigh->setAccessibleName(tr("File Size, upper bound"));
    m_editDateLow->setAccessibleName(tr("File Date"));
    m_editDateHigh->setAccessibleName(tr("File Date, upper bound"));
    // Each "and" label is tied to the upper-bound field it introduces.
    m_labelSizeAnd->setBuddy(m_editSizeHigh);
    m_labelDateAnd->setBuddy(m_editDateHigh);

    // The lists are filled when the page is first shown, after the sheet has taken its size.
    ReserveWidthFor(*m_comboPlatform, {TableText(ids::kPlatformDos), TableText(ids::kPlatformWindows)});
    ReserveWidthFor(*m_comboDrives, {TableText(ids::kDrivesNetworkAndLocal), TableText(ids::kDrivesNetworkOnly),
                                     TableText(ids::kDrivesLocalOnly)});
    const QStringList operators = OperatorEntries();
    ReserveWidthFor(*m_comboSize, operators);
    ReserveWidthFor(*m_comboDate, operators);

    m_editPath->setMaxLength(kPathLimit);
    m_editFileName->setMaxLength(kFileNameLimit);
    // The field turns what it is given into upper case, typed or loaded; a display-only page
    // shows the record as it is.
    if (m_app.m_nSourceMethod != 3)
        m_editFileName->setValidator(new UpperCaseValidator(m_editFileName));
    // The pattern also matches no digits, so a size field may be left empty; with the
    // nine-character limit the largest size that can be typed is 999999999.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (QLineEdit* size : {m_editSizeLow, m_editSizeHigh}) {
        size->setMaxLength(kSizeLimit);
        size->setValidator(new QRegularExpressionValidator(digits, size));
    }
    for (QLineEdit* date : {m_editDateLow, m_editDateHigh})
        date->setMaxLength(kDateLimit);
    m_editTitle->setMaxLength(kWindowTextLimit);
    m_editClass->setMaxLength(kWindowTextLimit);

    // Value fields wide enough for their longest entry.
    const QFontMetrics metrics(m_editDateLow->font());
    // The width is the advance of the sample "00/00/00000" plus two average characters of padding,
    // and it serves size and date fields alike; the file name gets the mean of a twelve-character
    // sample and this width, and the path three times it.
    const int valueWidth = metrics.horizontalAdvance(QStringLiteral("00/00/00000")) + 2 * metrics.averageCharWidth();
    for (QLineEdit* value : {m_editSizeLow, m_editSizeHigh, m_editDateLow, m_editDateHigh})
        value->setMinimumWidth(valueWidth);
    m_editFileName->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("WWWWWWWW.WWW")) / 2 + valueWidth / 2);
    m_editPosition->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("000")) + 2 * metrics.averageCharWidth());
    m_editPath->setMinimumWidth(valueWidth * 3);

    // ApplyOperatorRule hides and shows these six, so they keep their place.
    for (QWidget* widget : {static_cast<QWidget*>(m_editSizeLow), static_cast<QWidget*>(m_labelSizeAnd),
                            static_cast<QWidget*>(m_editSizeHigh), static_cast<QWidget*>(m_editDateLow),
                            static_cast<QWidget*>(m_labelDateAnd), static_cast<QWidget*>(m_editDateHigh)})
        KeepPlaceWhenHidden(widget);

    // Each label is parented to the page and gets the field as buddy, so its & mnemonic moves
    // focus to that field.
    const auto buddyLabel = [this](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        return label;
    };
    m_labelTitle = buddyLabel(tr("Window &Title"), m_editTitle);
    m_labelPosition = buddyLabel(tr("Position"), m_editPosition);
    m_labelClass = buddyLabel(tr("Window &Class"), m_editClass);

    // Columns: 0 captions, 1 lists and single fields, 2 low value, 3 "and", 4 high value, 5 the
    // browse button; the path, the title row and the class span columns 1 to 4.
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(buddyLabel(tr("&Platform"), m_comboPlatform), row, 0);
    grid->addWidget(m_comboPlatform, row++, 1);
    grid->addWidget(buddyLabel(tr("&Monitored Drives"), m_comboDrives), row, 0);
    grid->addWidget(m_comboDrives, row++, 1);
    grid->addWidget(buddyLabel(tr("&Directory Path"), m_editPath), row, 0);
    grid->addWidget(m_editPath, row, 1, 1, 4);
    grid->addWidget(m_btnBrowse, row++, 5);
    grid->addWidget(buddyLabel(tr("File &Name"), m_editFileName), row, 0);
    grid->addWidget(m_editFileName, row++, 1);
    grid->addWidget(buddyLabel(tr("File &Size"), m_comboSize), row, 0);
    grid->addWidget(m_comboSize, row, 1);
    grid->addWidget(m_editSizeLow, row, 2);
    grid->addWidget(m_labelSizeAnd, row, 3);
    grid->addWidget(m_editSizeHigh, row++, 4);
    grid->addWidget(buddyLabel(tr("&File Date"), m_comboDate), row, 0);
    grid->addWidget(m_comboDate, row, 1);
    grid->addWidget(m_editDateLow, row, 2);
    grid->addWidget(m_labelDateAnd, row, 3);
    grid->addWidget(m_editDateHigh, row++, 4);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_editTitle, 1);
    titleRow->addWidget(m_labelPosition);
    titleRow->addWidget(m_editPosition);
    grid->addWidget(m_labelTitle, row, 0);
    grid->addLayout(titleRow, row++, 1, 1, 4);
    grid->addWidget(m_labelClass, row, 0);
    grid->addWidget(m_editClass, row++, 1, 1, 4);

    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(m_btnVersion);
    versionRow->addStretch(1);
    versionRow->addWidget(m_btnViewVersion);
    grid->addLayout(versionRow, row++, 0, 1, 6);
    grid->addWidget(m_btnGeneric, row++, 0, 1, 6);
    // The empty row after the last one takes all spare height so the controls stay at the top;
    // columns 2 and 4 share spare width so both value fields grow alike.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);

    // ApplyPlatformRule hides these when DOS is chosen.
    for (QWidget* widget : {static_cast<QWidget*>(m_labelTitle), static_cast<QWidget*>(m_editTitle),
                            static_cast<QWidget*>(m_labelPosition), static_cast<QWidget*>(m_editPosition),
                            static_cast<QWidget*>(m_labelClass), static_cast<QWidget*>(m_editClass),
                            static_cast<QWidget*>(m_btnVersion), static_cast<QWidget*>(m_btnViewVersion)})
        KeepPlaceWhenHidden(widget);

    QWidget* order[] = {m_comboPlatform, m_comboDrives, m_editPath,     m_btnBrowse,    m_editFileName, m_comboSize,
                        m_editSizeLow,   m_editSizeHigh, m_comboDate,   m_editDateLow,  m_editDateHigh, m_editTitle,
                        m_editPosition,  m_editClass,    m_btnVersion,  m_btnViewVersion, m_btnGeneric};
    // Each call links a control to the one before it, which is why the loop starts at 1; Tab then
    // follows the order of the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void CCriteriaPage::DoDataExchange(DataExchange& exchange)
{
    // The file name is exchanged in both directions every time; under generic criteria a save
    // returns here, so path, position, class, title, sizes, dates, lists and boxes keep their
    // members as they were.
    exchange.Text(*m_editFileName, m_strFileName, kFileNameLimit);
    // Generic criteria take the file name only: the record keeps its other criteria.
    if (m_bGenericCriteria && exchange.Saving())
        return;
    exchange.Text(*m_editPath, m_strPath, kPathLimit);
    // The title position is exchanged as an integer bounded to 1 through 99.
    exchange.Integer(*m_editPosition, m_nTitlePosition, 1, 99);
    exchange.Text(*m_editClass, m_strWindowClass, kWindowTextLimit);
    exchange.Text(*m_editTitle, m_strWindowTitle, kWindowTextLimit);
    exchange.Text(*m_editSizeLow, m_strSizeLow, kSizeLimit);
    exchange.Text(*m_editSizeHigh, m_strSizeHigh, kSizeLimit);
    exchange.Text(*m_editDateLow, m_strDateLow, kDateLimit);
    exchange.Text(*m_editDateHigh, m_strDateHigh, kDateLimit);
    // ComboText exchanges the visible row text, not its index, which is why SaveTo and
    // OnKillActive reduce operator texts to their first character.
    exchange.ComboText(*m_comboDate, m_strDateOp);
    exchange.ComboText(*m_comboSize, m_strSizeOp);
    exchange.ComboText(*m_comboDrives, m_strDrives);
    exchange.Check(*m_btnVersion, m_bUseVersionBlock);
    exchange.Check(*m_btnGeneric, m_bGenericCriteria);
}

void CCriteriaPage::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    const int method = m_app.m_nSourceMethod;
    // Source method 3 is the display-only case; later code reads m_bDisplayOnly instead of the
    // method.
    m_bDisplayOnly = method == 3;

    // The definitions file knows DOS (1) and Windows (anything else).
    if (m_nPlatform != 1)
        m_nPlatform = 2;
    // After the mapping above m_nPlatform is 1 or 2, so the row is 0 or 1; for example a stored 0
    // becomes 2 and selects the Windows row.
    m_comboPlatform->clear();
    m_comboPlatform->addItems({TableText(ids::kPlatformDos), TableText(ids::kPlatformWindows)});
    m_comboPlatform->hidePopup();
    m_comboPlatform->setCurrentIndex(m_nPlatform - 1);
    // Called directly because the index signal is connected only at the end of this method.
    ApplyPlatformRule();
    // At start the list is enabled only for source method 4; EnableEditableFields later also
    // enables it for method 2.
    m_comboPlatform->setEnabled(method == 4);

    // Display-only disables every input and hides the generic box; the view-version button stays
    // as the platform rule left it.
    if (m_bDisplayOnly) {
        for (QWidget* control :
             {static_cast<QWidget*>(m_editFileName), static_cast<QWidget*>(m_editPath),
              static_cast<QWidget*>(m_comboSize), static_cast<QWidget*>(m_comboDate),
              static_cast<QWidget*>(m_comboDrives), static_cast<QWidget*>(m_comboPlatform),
              static_cast<QWidget*>(m_editPosition), static_cast<QWidget*>(m_editClass),
              static_cast<QWidget*>(m_editTitle), static_cast<QWidget*>(m_btnBrowse),
              static_cast<QWidget*>(m_editSizeLow), static_cast<QWidget*>(m_editSizeHigh),
              static_cast<QWidget*>(m_editDateLow), static_cast<QWidget*>(m_editDateHigh),
              static_cast<QWidget*>(m_btnVersion)})
            control->setEnabled(false);
        m_btnGeneric->setEnabled(false);
        m_btnGeneric->hide();
    }

    // The drives letter is read from the record here: "N" selects row 1, "L" row 2, and anything
    // else, "B" or empty included, row 0.
    const std::string drives = m_pRecord ? m_pRecord->m_strDrives : CAppDef().m_strDrives;
    m_strDrives = drives;
    m_comboDrives->clear();
    m_comboDrives->addItems({TableText(ids::kDrivesNetworkAndLocal), TableText(ids::kDrivesNetworkOnly), TableText(ids::kDrivesLocalOnly)});
    m_comboDrives->setCurrentIndex(drives == "N" ? 1 : drives == "L" ? 2 : 0);

    const QStringList operators = OperatorEntries();
    const CAppDef defaults;
    const CAppDef& source = m_pRecord ? *m_pRecord : defaults;
    // Each operator letter is read from the record, its row selected, and the rule then shows the
    // value fields that operator needs.
    m_strSizeOp = source.m_strSizeOp;
    m_comboSize->clear();
    m_comboSize->addItems(operators);
    SelectOperator(*m_comboSize, m_strSizeOp);
    ApplySizeRule();
    m_strDateOp = source.m_strDateOp;
    m_comboDate->clear();
    m_comboDate->addItems(operators);
    SelectOperator(*m_comboDate, m_strDateOp);
    ApplyDateRule();

    // This must follow ApplyPlatformRule, which unchecks the version box; the generic rules below
    // may change it once more.
    m_btnVersion->setChecked(m_bUseVersionBlock != 0);
    m_btnGeneric->setChecked(m_bGenericCriteria != 0);

    // Display-only pages skip the generic rules, so nothing is cleared; ApplyGenericOff(false)
    // sets enabled states but keeps the loaded fields.
    if (!m_bDisplayOnly) {
        if (m_bGenericCriteria)
            ApplyGenericOn();
        else
            ApplyGenericOff(false);
    }

    // Signals only now: filling the lists above is not a choice of the user.
    connect(m_comboPlatform, &QComboBox::currentIndexChanged, this, &CCriteriaPage::ApplyPlatformRule);
    connect(m_comboSize, &QComboBox::currentIndexChanged, this, &CCriteriaPage::ApplySizeRule);
    connect(m_comboDate, &QComboBox::currentIndexChanged, this, &CCriteriaPage::ApplyDateRule);
    // clicked is emitted only for the user's clicks, not for setChecked, so the rules' own changes
    // to the box leave m_bUseVersionBlock alone.
    connect(m_btnVersion, &QCheckBox::clicked, this, [this](bool checked) { m_bUseVersionBlock = checked ? 1 : 0; });
    connect(m_btnGeneric, &QCheckBox::clicked, this, &CCriteriaPage::OnGenericClicked);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CCriteriaPage::OnBrowse);
    connect(m_btnViewVersion, &QPushButton::clicked, this, &CCriteriaPage::OnViewVersionBlock);
}

bool CCriteriaPage::OnSetActive()
{
    const bool active = PropertyPage::OnSetActive();
    // The reload shows the members; under generic criteria the fields stay as the box left them.
    if (m_bDisplayOnly)
        return active;
    // Each time the page is shown again under generic criteria, path and class are emptied and the
    // version box unchecked.
    if (m_bGenericCriteria) {
        m_editPath->clear();
        m_editClass->clear();
        m_btnVersion->setChecked(false);
    } else {
        // The box shows checked only when the user chose the block and the record has version data
        // to show.
        m_btnVersion->setChecked(m_bUseVersionBlock && m_bVersionData);
    }
    return active;
}

void CCriteriaPage::ApplyPlatformRule()
{
    // Row 1 is Windows; DOS at row 0, or no selection, hides the title, position, class and both
    // version controls, which keep their place.
    const bool windows = m_comboPlatform->currentIndex() == 1;
    for (QWidget* control : {static_cast<QWidget*>(m_labelTitle), static_cast<QWidget*>(m_editTitle),
                             static_cast<QWidget*>(m_labelClass), static_cast<QWidget*>(m_editClass),
                             static_cast<QWidget*>(m_labelPosition), static_cast<QWidget*>(m_editPosition),
                             static_cast<QWidget*>(m_btnViewVersion), static_cast<QWidget*>(m_btnVersion)})
        control->setVisible(windows);
    // The view button depends on version data alone, even under generic criteria.
    m_btnViewVersion->setEnabled(m_bVersionData);
    // Generic criteria carry no version block, so the box stays off while they are on.
    m_btnVersion->setEnabled(m_bVersionData && !m_bGenericCriteria);
    // Outside display-only, every platform change unchecks the box; on a display-only page it
    // shows whether version data exists.
    m_btnVersion->setChecked(m_app.m_nSourceMethod == 3 ? m_bVersionData != 0 : false);
}

namespace {

void ApplyOperatorRule(int index, QWidget& low, QWidget& andLabel, QWidget& high)
{
    // Example: index -1 or 0 hides all three; an operator between 1 and Between shows only the low
    // field; Between shows low, "and" and high.
    const bool first = index >= 1;
    const bool both = index == static_cast<int>(CriteriaOperator::Between);
    low.setVisible(first);
    andLabel.setVisible(both);
    high.setVisible(both);
}

} // namespace

void CCriteriaPage::ApplySizeRule()
{
    // Runs at start, on every change of the size list and whenever the generic rules reset or
    // restore it.
    ApplyOperatorRule(m_comboSize->currentIndex(), *m_editSizeLow, *m_labelSizeAnd, *m_editSizeHigh);
}

void CCriteriaPage::ApplyDateRule()
{
    // Same rule for the date list and its two fields.
    ApplyOperatorRule(m_comboDate->currentIndex(), *m_editDateLow, *m_labelDateAnd, *m_editDateHigh);
}

void CCriteriaPage::EnableEditableFields(bool enable)
{
    // Title and file name are not in this list, so they stay editable under generic criteria.
    for (QWidget* control :
         {static_cast<QWidget*>(m_editPath), static_cast<QWidget*>(m_comboSize), static_cast<QWidget*>(m_comboDate),
          static_cast<QWidget*>(m_comboDrives), static_cast<QWidget*>(m_editPosition),
          static_cast<QWidget*>(m_editClass), static_cast<QWidget*>(m_btnBrowse),
          static_cast<QWidget*>(m_editSizeLow), static_cast<QWidget*>(m_editSizeHigh),
          static_cast<QWidget*>(m_editDateLow), static_cast<QWidget*>(m_editDateHigh)})
        control->setEnabled(enable);
    const int method = m_app.m_nSourceMethod;
    // The platform list follows the source method, not `enable`: methods 2 and 4 enable it either
    // way.
    m_comboPlatform->setEnabled(method == 2 || method == 4);
}

void CCriteriaPage::ApplyGenericOn()
{
    // Each "on" overwrites the remembered values, so a later restore brings back only those seen
    // this last time.
    m_bGenericCriteria = 1;
    m_strRememberedPath = m_editPath->text();
    m_editPath->clear();
    m_nRememberedDrives = m_comboDrives->currentIndex();
    m_nRememberedSize = m_comboSize->currentIndex();
    m_nRememberedDate = m_comboDate->currentIndex();
    // Row 0 of each list: network and local drives, and the first operator row, which hides every
    // value field.
    m_comboDrives->setCurrentIndex(0);
    m_comboSize->setCurrentIndex(0);
    m_comboDate->setCurrentIndex(0);
    // Called directly because at initialisation the index signals are not yet connected, so
    // setCurrentIndex alone would not update the fields.
    ApplySizeRule();
    ApplyDateRule();
    m_strRememberedClass = m_editClass->text();
    m_editClass->clear();
    m_btnVersion->setChecked(false);
    // The box is unchecked and disabled; OnKillActive does not copy it into m_bUseVersionBlock
    // while generic criteria are on.
    m_btnVersion->setEnabled(false);
    EnableEditableFields(false);
}

void CCriteriaPage::ApplyGenericOff(bool restore)
{
    // Before any "on" the remembered indices are 0 and the texts empty, so a restore then gives
    // empty path and class and row 0 in each list.
    m_bGenericCriteria = 0;
    if (restore) {
        m_editPath->setText(m_strRememberedPath);
        m_editClass->setText(m_strRememberedClass);
        m_comboDrives->setCurrentIndex(m_nRememberedDrives);
        m_comboSize->setCurrentIndex(m_nRememberedSize);
        m_comboDate->setCurrentIndex(m_nRememberedDate);
        ApplySizeRule();
        ApplyDateRule();
    }
    // The box returns to the member's choice, shown only when version data exists.
    m_btnVersion->setChecked(m_bUseVersionBlock && m_bVersionData);
    m_btnVersion->setEnabled(m_bVersionData);
    m_btnViewVersion->setEnabled(m_bVersionData);
    EnableEditableFields(true);
}

void CCriteriaPage::OnGenericClicked(bool checked)
{
    // Checking applies the "on" rule; unchecking restores what that rule cleared.
    if (checked)
        ApplyGenericOn();
    else
        ApplyGenericOff(true);
}

void CCriteriaPage::OnBrowse()
{
    // The picker is chosen by the system version the sheet stored in the shared state; the drive
    // table is built from the environment.
    const std::string picked = PickDirectory(this, LoadString(ids::kSelectPathTitle), m_state.osMajorVersion,
                                             DriveTable::FromEnvironment());
    // A cancelled pick empties the field too.
    m_editPath->setText(ToQString(ToUpperAscii(picked)));
    // The new path is selected and focused so the user sees it at once and can type over it.
    m_editPath->selectAll();
    m_editPath->setFocus(Qt::OtherFocusReason);
}

void CCriteriaPage::OnViewVersionBlock()
{
    // A modal dialog on the same record pointer; it is closed before this method returns.
    CVersionBlockDlg dialog(GetPrompts(), m_pRecord, this);
    dialog.exec();
}

void CCriteriaPage::RefuseField(QLineEdit& field, const std::string& message, int captionId)
{
    // The text is selected before the prompt, so the user comes back to highlighted input.
    field.selectAll();
    GetPrompts().Show(message, PromptIcon::Exclamation, PromptButtons::Ok, LoadString(captionId));
    FocusRefusedField(field);
}

bool CCriteriaPage::CheckFileDate()
{
    const int index = m_comboDate->currentIndex();
    // No selected operator leaves nothing to check.
    if (index < 0)
        return true;
    const DateCheckResult result =
        pld::CheckFileDate(*m_pDateFormat, static_cast<CriteriaOperator>(index),
                           FromQString(m_editDateLow->text()).value_or(std::string()),
                           FromQString(m_editDateHigh->text()).value_or(std::string()));
    // Each date that was read shows in the user's form, even when the other one was not.
    for (const auto& [edit, text] : {std::pair{m_editDateLow, &result.low}, std::pair{m_editDateHigh, &result.high}}) {
        // A field is rewritten only when its text differs from the result's text, so an unchanged
        // field is not touched.
        const QString shown = ToQString(*text);
        if (FromQString(edit->text()).value_or(std::string()) != *text)
            edit->setText(shown);
    }
    if (result.failed == DateField::None)
        return true;
    // The message names the short date pattern in upper case; the refused field is the low or high
    // date, as the result reports.
    const std::string message =
        Format(LoadString(ids::kFileDateInvalid), ToUpperAscii(m_pDateFormat->GetShortDatePattern()));
    RefuseField(result.failed == DateField::Low ? *m_editDateLow : *m_editDateHigh, message, ids::kFileDateCaption);
    return false;
}

bool CCriteriaPage::CheckFileSize()
{
    const int index = m_comboSize->currentIndex();
    // No selection passes; any refusal focuses the high field, whichever bound was wrong.
    if (index < 0 || pld::CheckFileSize(static_cast<CriteriaOperator>(index),
                                        FromQString(m_editSizeLow->text()).value_or(std::string()),
                                        FromQString(m_editSizeHigh->text()).value_or(std::string())))
        return true;
    RefuseField(*m_editSizeHigh, LoadString(ids::kFileSizeInvalid), ids::kFileSizeCaption);
    return false;
}

bool CCriteriaPage::CheckFileName()
{
    // Text that FromQString cannot convert is checked as "?".
    const FileNameResult result = pld::CheckFileName(FromQString(m_editFileName->text()).value_or(std::string("?")));
    if (result == FileNameResult::Valid)
        return true;
    // The extension message is for ExtensionInvalid; every other failure gets the format message.
    RefuseField(*m_editFileName,
                LoadString(result == FileNameResult::ExtensionInvalid ? ids::kFileNameExtensionInvalid
                                                                      : ids::kFileNameFormatInvalid),
                ids::kFileNameCaption);
    return false;
}

bool CCriteriaPage::CheckDirectoryPath()
{
    // Text that FromQString cannot convert is checked as "<".
    const PathCheckResult result = pld::CheckDirectoryPath(FromQString(m_editPath->text()).value_or(std::string("<")));
    // A bare drive gains its backslash in the field and the member, whatever follows.
    if (ToQString(result.text) != m_editPath->text()) {
        m_editPath->setText(ToQString(result.text));
        // Field and member are both updated even when the path is then refused.
        m_strPath = result.text;
    }
    if (result.valid)
        return true;
    RefuseField(*m_editPath, LoadString(ids::kFilePathInvalid), ids::kDirectoryPathCaption);
    return false;
}

bool CCriteriaPage::OnKillActive()
{
    // Fields are moved into members first; a failed exchange still lets the checks and the list
    // members below run before the final false.
    const bool exchanged = UpdateData(true);
    bool checked = true;
    // A display-only page holds what the server holds; its fields cannot be corrected here.
    if (!m_bDisplayOnly) {
        // The call stands left of &&, so each check runs and may prompt even after an earlier one
        // failed.
        checked = CheckFileDate() && checked;
        checked = CheckFileSize() && checked;
        checked = CheckFileName() && checked;
        checked = CheckDirectoryPath() && checked;
    }
    // Under generic criteria the operator members keep the letters read in OnInitDialog, since the
    // lists were reset without the user's choice.
    if (!m_bGenericCriteria) {
        m_strSizeOp = FirstCharacter(FromQString(m_comboSize->currentText()).value_or(std::string()));
        m_strDateOp = FirstCharacter(FromQString(m_comboDate->currentText()).value_or(std::string()));
    }
    // Rows 0, 1 and 2 give "B", "N" and "L"; no selection leaves the member as it was.
    static const char* const kDriveLetters[] = {"B", "N", "L"};
    const int drives = m_comboDrives->currentIndex();
    if (drives >= 0 && drives < 3)
        m_strDrives = kDriveLetters[drives];
    // Row 0 gives 1 (DOS), row 1 gives 2 (Windows), no selection 0; the shared state passes the
    // choice to the other pages.
    m_nPlatform = m_comboPlatform->currentIndex() + 1;
    m_state.platformChosen = m_nPlatform;
    // Under generic criteria the box is off without being the user's choice.
    if (!m_bGenericCriteria)
        m_bUseVersionBlock = m_btnVersion->isChecked() ? 1 : 0;
    // Members are updated whether or not the page may be left; false keeps the user on this page.
    if (!exchanged || !checked)
        return false;
    return PropertyPage::OnKillActive();
}

void CCriteriaPage::SaveTo(CAppDef& record) const
{
    record.m_strPath = m_strPath;
    record.m_strFileName = m_strFileName;
    record.m_strWindowTitle = m_strWindowTitle;
    record.m_nTitlePosition = m_nTitlePosition;
    record.m_strWindowClass = m_strWindowClass;
    record.m_strSizeLow = m_strSizeLow;
    record.m_strSizeHigh = m_strSizeHigh;

    // Each text date travels with its seconds form: both are rewritten together.
    record.m_strDateLow = m_pDateFormat->ToStoredDate(m_strDateLow);
    record.m_strDateHigh = m_pDateFormat->ToStoredDate(m_strDateHigh);
    record.m_strDateLowSecs = StoredDateSeconds(*m_pDateFormat, record.m_strDateLow);
    record.m_strDateHighSecs = StoredDateSeconds(*m_pDateFormat, record.m_strDateHigh);

    // An operator list without a selection leaves the stored letter alone.
    if (!m_strDateOp.empty())
        record.m_strDateOp = FirstCharacter(m_strDateOp);
    if (!m_strSizeOp.empty())
        record.m_strSizeOp = FirstCharacter(m_strSizeOp);

    // Only a value equal to one of the three list texts changes the stored letter; any other value
    // leaves record.m_strDrives as it was.
    if (m_strDrives == LoadString(ids::kDrivesNetworkAndLocal))
        record.m_strDrives = "B";
    else if (m_strDrives == LoadString(ids::kDrivesNetworkOnly))
        record.m_strDrives = "N";
    else if (m_strDrives == LoadString(ids::kDrivesLocalOnly))
        record.m_strDrives = "L";

    record.m_nPlatform = m_nPlatform;
    record.m_bUseVersionBlock = m_bUseVersionBlock;
    record.m_bGenericCriteria = m_bGenericCriteria;
}

} // namespace pld
