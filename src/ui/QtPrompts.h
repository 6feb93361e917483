#pragma once

#include <QObject>

#include "platform/Prompts.h"

class QWidget;

namespace pld {

// The prompts of the desktop program: message boxes with the given icon and buttons over the
// window in front, the warning beep, the wait cursor. Called from a worker thread, each call is
// handed to the user-interface thread and waits for it, so that the core can run a long job
// off that thread and still ask its questions.
class QtPrompts : public QObject, public Prompts {
    Q_OBJECT
public:
    static constexpr const char* kProgramCaption = "Application Assistant";

    explicit QtPrompts(QObject* parent = nullptr);

    PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                      std::string_view caption = {}) override;
    void WarningBeep() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void PumpOneMessage() override;

private:
    // Runs `work` on the user-interface thread and waits for it.
    template <typename Work>
    void OnInterfaceThread(Work work);
};

} // namespace pld
