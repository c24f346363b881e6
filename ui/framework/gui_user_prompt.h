// The user prompts of the Qt program: message boxes without owner and with an empty caption, shown on the
// window thread whichever thread asks.
#pragma once

#include <QObject>

#include "base/user_prompt.h"

namespace tessel {

class GuiUserPrompt : public QObject, public UserPrompt {
    Q_OBJECT
public:
    explicit GuiUserPrompt(QObject* parent = nullptr) : QObject(parent) {}
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text, bool defaultYes) override;

private:
    template <typename Fn>
    void RunOnWindowThread(Fn&& fn);
};

}  // namespace tessel
