// The main window's notice about the keyboard's configuration in its title row: while the keyboard is being read
// the window says so (the keys take no clicks until it has been read), and while the working configuration is a
// fallback the window says that it could not be read and offers to read the keyboard again.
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
    void Relabel(const QString& text, const QString& readAgain, const QString& reading);
    // The fallback notice is shown exactly while the source is a fallback (and the keyboard is not being read).
    void Show(ConfigurationSource source);
    bool IsShown() const { return shown_; }
    // The keyboard is being read (true) or has been.
    void ShowReading(bool reading);
    bool Reading() const { return reading_; }
    QPushButton& ReadAgainButton() { return *readAgain_; }

signals:
    // The user asked to read the keyboard's configuration again.
    void ReadAgain();

private:
    std::unique_ptr<QLabel> text_;
    std::unique_ptr<QPushButton> readAgain_;
    QString notReadText_, readingText_;
    bool shown_ = false;
    bool reading_ = false;
    void Update();
};

}  // namespace tessel
