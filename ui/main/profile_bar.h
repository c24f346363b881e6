// The buttons above the keyboard picture: the three on-board profiles, the four report rates and Default,
// placed from the skin. A click reports the command id; the window decides what it does.
#pragma once

#include <QMenu>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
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
    static constexpr int kProfileNameButton = 1005;  // opens the profile manager; shows the profile's name
    static constexpr int kMacroButton = 1007;
    // The profile menu's commands: the default profile, then one per profile.
    static constexpr int kDefaultProfileCommand = 9000;
    static constexpr int kFirstProfileCommand = 9001;

    explicit ProfileBar(QWidget& window);
    ~ProfileBar() override;

    void Place(const std::string& layoutFile, const FaceSet& faces);
    // Marks the button of profile 0..2 and unmarks the other two; any other value changes nothing.
    void MarkProfile(int profile);
    // The profile whose button is marked, or -1.
    int MarkedProfile() const;
    // Marks report-rate button k (0..3) and unmarks the other three.
    void MarkReportRate(int rate);
    int MarkedReportRate() const;
    // Refills the profile menu: the default profile's name, a separator, one item per profile row (the n-th
    // item selects profile n); checks the default item while activeProfile is unknown, else the profile's. The
    // checked item's text becomes the caption of the profile-name button, and tooltipPrefix + caption its
    // tooltip.
    void RebuildProfileMenu(int activeProfile, const QString& defaultName, const QStringList& profileNames,
                            const QString& tooltipPrefix);
    QMenu& ProfileMenu() { return profileMenu_; }
    CPngButton* Button(int commandId) const;

signals:
    void Command(int commandId);

private:
    QWidget& window_;
    std::array<std::unique_ptr<CPngButton>, 3> profiles_;
    std::array<std::unique_ptr<CPngButton>, 4> reportRates_;
    std::unique_ptr<CPngButton> default_;
    std::unique_ptr<CPngButton> profileName_;
    std::unique_ptr<CPngButton> macro_;
    QMenu profileMenu_;
};

}  // namespace tessel
