#pragma once

#include <QDialog>

#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pld {

class Prompts;

// Asks for one name: of a new or renamed server group, a browsed program or a renamed
// definition. The callers judge the name; the dialog only collects it.
class CNameDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 64;
    static constexpr const char* kDefaultCaption = "Create New Server Group";
    static constexpr const char* kDefaultPrompt = "Enter name for this server group";

    // `prompts` tells of a character the servers' files could not hold as it is typed.
    CNameDlg(QWidget* parent, Prompts& prompts, std::string_view initialName = {});

    // Empty texts keep the dialog's own caption and prompt.
    void SetCaption(std::string_view caption) { m_strCaption = caption; }
    void SetPrompt(std::string_view prompt) { m_strPrompt = prompt; }

    QLabel* PromptLabel() const { return m_promptLabel; }
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QPushButton* OkButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

    // After OK, the text entered.
    std::string m_strName;
    std::string m_strPrompt;
    std::string m_strCaption;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    Prompts& m_prompts;
    QLabel* m_promptLabel;
    QLineEdit* m_nameEdit;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    bool m_initialised = false;
};

} // namespace pld
