/*
 * Creates the buttons as children of the window and turns a click on one, or a pick from the
 * profile menu, into the single Command signal with its id. The constructor makes and connects the
 * buttons, and Place lays them out from the skin. Which profile or rate is marked is stored only
 * in the buttons' checked states: the Mark methods set them and the Marked methods read them back.
 * RebuildProfileMenu refills the menu and copies the checked item's text to the profile-name
 * button.
 */
#include "ui/main/profile_bar.h"
#include "ui/framework/skin_placement.h"

namespace tessel {

namespace {

// Entry i is the layout key of kProfileButtons[i], so the two lists must keep the same order and
// length. The report-rate keys follow kReportRateButtons in the same way.
constexpr const char* kProfileKeys[] = {"FUNC_PROFILE1", "FUNC_PROFILE2", "FUNC_PROFILE3"};
constexpr const char* kReportRateKeys[] = {"FUNC_REPORT1", "FUNC_REPORT2", "FUNC_REPORT3", "FUNC_REPORT4"};

}  // namespace

// The window is the Qt parent but the unique_ptr members own the buttons, so this object must be
// destroyed before the window deletes its children.
ProfileBar::ProfileBar(QWidget& window) : window_(window) {
    auto make = [this](int id) {
        auto button = std::make_unique<CPngButton>(&window_, id);
        connect(button.get(), &QAbstractButton::clicked, this, [this, id] { emit Command(id); });
        return button;
    };
    for (std::size_t i = 0; i < profiles_.size(); ++i) profiles_[i] = make(kProfileButtons[i]);
    for (std::size_t i = 0; i < reportRates_.size(); ++i) reportRates_[i] = make(kReportRateButtons[i]);
    default_ = make(kDefaultButton);
    profileName_ = make(kProfileNameButton);
    macro_ = make(kMacroButton);
}

ProfileBar::~ProfileBar() = default;

void ProfileBar::Place(const std::string& layoutFile, const FaceSet& faces) {
    for (std::size_t i = 0; i < profiles_.size(); ++i)
        PlaceImageButton(*profiles_[i], layoutFile, kSkinButtonSection, kProfileKeys[i], faces);
    for (std::size_t i = 0; i < reportRates_.size(); ++i)
        PlaceImageButton(*reportRates_[i], layoutFile, kSkinButtonSection, kReportRateKeys[i], faces);
    PlaceImageButton(*default_, layoutFile, kSkinButtonSection, "FUNC_DEFAULT", faces);
    PlaceImageButton(*profileName_, layoutFile, kSkinButtonSection, "FUNC_PROFILES", faces);
    PlaceImageButton(*macro_, layoutFile, kSkinButtonSection, "FUNC_MACRO", faces);
}

void ProfileBar::MarkProfile(int profile) {
    if (profile < 0 || profile >= static_cast<int>(profiles_.size())) return;
    for (std::size_t i = 0; i < profiles_.size(); ++i) profiles_[i]->SetChecked(static_cast<int>(i) == profile, true);
}

int ProfileBar::MarkedProfile() const {
    for (std::size_t i = 0; i < profiles_.size(); ++i)
        if (profiles_[i]->IsChecked()) return static_cast<int>(i);
    return -1;
}

void ProfileBar::MarkReportRate(int rate) {
    if (rate < 0 || rate >= static_cast<int>(reportRates_.size())) return;
    for (std::size_t i = 0; i < reportRates_.size(); ++i)
        reportRates_[i]->SetChecked(static_cast<int>(i) == rate, true);
}

int ProfileBar::MarkedReportRate() const {
    for (std::size_t i = 0; i < reportRates_.size(); ++i)
        if (reportRates_[i]->IsChecked()) return static_cast<int>(i);
    return -1;
}

void ProfileBar::RebuildProfileMenu(int activeProfile, const QString& defaultName, const QStringList& profileNames,
                                    const QString& tooltipPrefix) {
    profileMenu_.clear();
    auto add = [this](int command, const QString& text) {
        QAction* action = profileMenu_.addAction(text, this, [this, command] { emit Command(command); });
        action->setCheckable(true);
        return action;
    };
    // The default item stays the choice unless activeProfile matches a row. With three names, 1
    // checks the second one (command 9002), while -1 or 3 leaves the default checked.
    QAction* checked = add(kDefaultProfileCommand, defaultName);
    profileMenu_.addSeparator();
    for (int i = 0; i < profileNames.size(); ++i) {
        QAction* item = add(kFirstProfileCommand + i, profileNames[i]);
        if (i == activeProfile) checked = item;
    }
    // The other new items start unchecked, so this leaves one check mark. setChecked does not
    // trigger the action, so no Command is emitted.
    checked->setChecked(true);
    profileName_->setText(checked->text());
    profileName_->SetTooltip(tooltipPrefix + checked->text(), true);
}

CPngButton* ProfileBar::Button(int commandId) const {
    for (std::size_t i = 0; i < profiles_.size(); ++i)
        if (kProfileButtons[i] == commandId) return profiles_[i].get();
    for (std::size_t i = 0; i < reportRates_.size(); ++i)
        if (kReportRateButtons[i] == commandId) return reportRates_[i].get();
    if (commandId == kProfileNameButton) return profileName_.get();
    if (commandId == kMacroButton) return macro_.get();
    return commandId == kDefaultButton ? default_.get() : nullptr;
}

}  // namespace tessel
