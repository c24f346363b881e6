// The buttons above the keyboard picture: the three on-board profiles, the four report rates and Default,
// placed from the skin. A click reports the command id; the window decides what it does.
#pragma once

#include <QObject>
#include <array>
#include <memory>
#include <string>

#include "ui/framework/png_button.h"
#include "ui/framework/skin_placement.h"

namespace tessel {

class ProfileBar : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> kProfileButtons = {1135, 1136, 1137};
    static constexpr std::array<int, 4> kReportRateButtons = {1147, 1168, 1169, 1170};
    static constexpr int kDefaultButton = 1138;

    explicit ProfileBar(QWidget& window);
    ~ProfileBar() override;

    void Place(const std::string& layoutFile, const FaceSet& faces);
    // Marks the button of profile 0..2 and unmarks the other two; any other value changes nothing.
    void MarkProfile(int profile);
    // The profile whose button is marked, or -1.
    int MarkedProfile() const;
    CPngButton* Button(int commandId) const;

signals:
    void Command(int commandId);

private:
    QWidget& window_;
    std::array<std::unique_ptr<CPngButton>, 3> profiles_;
    std::array<std::unique_ptr<CPngButton>, 4> reportRates_;
    std::unique_ptr<CPngButton> default_;
};

}  // namespace tessel
