// The main window's notice that the keyboard's configuration could not be read: while the working configuration
// is a fallback the window says so in its title row and offers to read the keyboard again.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "config/configuration_source.h"

class QLabel;
class QPushButton;
class QWidget;

namespace tessel {

class ConfigurationNotice : public QObject {
    Q_OBJECT
public:
    explicit ConfigurationNotice(QWidget& window);
    ~ConfigurationNotice() override;

    // Places the text and the button from the window's layout file.
    void Place(const std::string& layoutFile);
    void Relabel(const QString& text, const QString& readAgain);
    // Shown exactly while the source is a fallback.
    void Show(ConfigurationSource source);
    bool IsShown() const { return shown_; }
    QPushButton& ReadAgainButton() { return *readAgain_; }

signals:
    // The user asked to read the keyboard's configuration again.
    void ReadAgain();

private:
    std::unique_ptr<QLabel> text_;
    std::unique_ptr<QPushButton> readAgain_;
    bool shown_ = false;
};

}  // namespace tessel
