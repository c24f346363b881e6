/*
 * Draws the keyboard in the main window as a set of buttons and shows on them the G-key bank, the
 * marks and the assignments. The constructor makes each button and keeps it under its control id,
 * and the other methods find it there through Button. Place comes before ShowGKeyBank and
 * SetHighlighted, which take their faces from the surfaces it stores in faces_; only pointers are
 * kept, so the surfaces must outlive their use here. A mark is the button's checked state, written
 * by SetMarked and ClearKeyFrames and read back by IsMarked.
 */
#include "ui/main/keyboard_map.h"
#include "ui/framework/skin_placement.h"

#include <QString>
#include <algorithm>
#include <cstdio>

#include "config/key_button_map.h"
#include "profiles/key_function_names.h"

namespace tessel {

namespace {

// G1..G5 carry the bank letter and their number; G6..G9 carry no caption.
constexpr int kCaptionedGKeys = 5;
constexpr int kLockIndicators[] = {KeyboardMap::kCapsIndicator, KeyboardMap::kNumIndicator,
                                   KeyboardMap::kScrollIndicator, KeyboardMap::kBankIndicator};
// The G keys' captions: white, grey while disabled.
constexpr int kGKeyCaptionSize = 8;
constexpr const char* kGKeyCaptionFont = "Arial Unicode MS";
constexpr ColourRef kCaptionNormal = 0xFFFFFF;
constexpr ColourRef kCaptionDisabled = 0x7F7F7F;
// The second caption of a remapped key: what it does, small, in the accent colour of the marks.
constexpr ColourRef kAssignmentCaption = 0xFFD27A;  // light blue
constexpr int kAssignmentCaptionPixels = 9;
// Paired by position with kLockIndicators: Place takes the name at i for the id at i.
constexpr const char* kLockIndicatorKeys[] = {"LOCK_CAPS", "LOCK_NUM", "LOCK_SCROLL", "LOCK_AB"};

// Record 26 gives "KEY_01A"; the largest, 0xFFFF, gives "KEY_FFFF", nine bytes with the
// terminator.
std::string KeySkinName(uint16_t recordIndex) {
    char name[16];
    std::snprintf(name, sizeof name, "KEY_%03X", static_cast<unsigned>(recordIndex));
    return name;
}

std::string GKeySkinName(int position) { return "FUNC_G" + std::to_string(position + 1); }

// Every button that shows a key: G keys, then the key buttons, then Fn (the order of ClearKeyFrames).
std::vector<int> KeyControlIds() {
    // Each id listed here must have been made in the constructor, since ClearKeyFrames uses
    // Button's result unchecked. Only these ids get profile flags.
    std::vector<int> ids;
    for (const GKeyButton& g : GKeyButtons) ids.push_back(g.controlId);
    for (const KeyButton& k : KeyButtonMap) ids.push_back(k.controlId);
    ids.push_back(kFnControlId);
    return ids;
}

}  // namespace

KeyboardMap::KeyboardMap(QWidget& window, std::function<void(bool)> pendingChanges)
    : window_(window), pendingChanges_(std::move(pendingChanges)) {
    for (int id : KeyControlIds()) {
        Make(id);
        profileFlags_[id] = {0, 0, 0};
    }
    for (int id = kFirstDButton; id <= kLastDButton; ++id) Make(id).setEnabled(false);
    Make(kFlip0).setEnabled(false);
    // These two report FlipClicked instead of KeyClicked, so they are built without Make.
    for (int id : {kFlip1, kFlip2}) {
        auto button = std::make_unique<CPngButton>(&window_, id);
        connect(button.get(), &QAbstractButton::clicked, this, &KeyboardMap::FlipClicked);
        buttons_[id] = std::move(button);
    }
    for (int id : kLockIndicators) Make(id).setEnabled(false);
    // G7..G9 exist on the keyboard's layout but are not offered.
    for (std::size_t n = 6; n < kGKeyButtonCount; ++n) Button(GKeyButtons[n].controlId)->setEnabled(false);
}

KeyboardMap::~KeyboardMap() = default;

CPngButton& KeyboardMap::Make(int controlId) {
    // The window is only the Qt parent; the map owns the button, so this object must be destroyed
    // before the window deletes its children.
    auto button = std::make_unique<CPngButton>(&window_, controlId);
    connect(button.get(), &QAbstractButton::clicked, this, [this, controlId] { emit KeyClicked(controlId); });
    CPngButton& made = *button;
    buttons_[controlId] = std::move(button);
    return made;
}

CPngButton* KeyboardMap::Button(int controlId) const {
    const auto it = buttons_.find(controlId);
    return it == buttons_.end() ? nullptr : it->second.get();
}

void KeyboardMap::PlaceKey(CPngButton& button, const std::string& layoutFile, const std::string& key,
                           const FaceSet& faces) {
    // A button that was disabled, such as G7, stays disabled whatever the placement does, and a
    // placement at (1, 1) disables one that was enabled. Placing therefore never enables a button.
    const bool enabled = button.isEnabled();
    PlaceImageButton(button, layoutFile, kSkinButtonSection, key, faces);
    button.setEnabled(enabled && button.isEnabled());
}

void KeyboardMap::Place(const std::string& layoutFile, const MainFaces& faces) {
    faces_ = faces;
    // A marked key shows the disable image: the checked face is cut from it.
    const FaceSet ordinary{faces.normal, faces.over, faces.down, faces.normal, faces.disable};
    for (std::size_t n = 0; n < kGKeyButtonCount; ++n)
        PlaceKey(*Button(GKeyButtons[n].controlId), layoutFile, GKeySkinName(static_cast<int>(n)), ordinary);
    for (const KeyButton& k : KeyButtonMap)
        PlaceKey(*Button(k.controlId), layoutFile, KeySkinName(k.recordIndex), ordinary);
    PlaceKey(*Button(kFnControlId), layoutFile, "KEY_FN", ordinary);
    for (const GKeyButton& g : GKeyButtons)
        Button(g.controlId)
            ->SetTextStyle(true, kGKeyCaptionSize, QString::fromLatin1(kGKeyCaptionFont), kCaptionNormal,
                           kCaptionNormal, kCaptionNormal, kCaptionDisabled, kCaptionNormal);
    // The indicators are disabled from the start, so their disabled face matters, and here it is
    // cut from the disable image. ShowGKeyBank replaces these faces on the bank indicator and so
    // has to run again after Place.
    const FaceSet indicator{faces.normal, faces.over, faces.down, faces.disable, faces.disable};
    for (std::size_t i = 0; i < std::size(kLockIndicators); ++i)
        PlaceKey(*Button(kLockIndicators[i]), layoutFile, kLockIndicatorKeys[i], indicator);
    for (int id = kFirstDButton; id <= kLastDButton; ++id)
        PlaceKey(*Button(id), layoutFile, "KEY_D" + std::to_string(id - kFirstDButton + 1), ordinary);
    // Indexed by id - kFlip0, so the three flip ids must be consecutive.
    const char* flipKeys[] = {"FLIP_0", "FLIP_1", "FLIP_2"};
    for (int id = kFlip0; id <= kFlip2; ++id) PlaceKey(*Button(id), layoutFile, flipKeys[id - kFlip0], ordinary);
}

void KeyboardMap::SetMarked(int controlId, bool marked) {
    if (CPngButton* button = Button(controlId)) button->SetChecked(marked, true);
}

void KeyboardMap::SetTooltip(int controlId, const std::string& text) {
    if (CPngButton* button = Button(controlId)) button->SetTooltip(QString::fromStdString(text), true);
}

void KeyboardMap::SetAssignment(int controlId, const KeyRecord& record, std::span<const MacroRecord> macros) {
    CPngButton* button = Button(controlId);
    if (button == nullptr) return;
    // A record without a name gives an empty text, which clears the caption of an earlier
    // assignment.
    const std::optional<KeyFunctionName> name = NameKeyFunction(record, macros);
    button->SetSubCaption(name ? QString::fromStdString(name->shortName) : QString(), kAssignmentCaption,
                          kAssignmentCaptionPixels);
}

void KeyboardMap::RedrawKeyboard() { window_.update(); }

void KeyboardMap::SetChangesPending(bool pending) {
    if (pendingChanges_) pendingChanges_(pending);
}

void KeyboardMap::ClearKeyFrames() {
    for (int id : KeyControlIds()) {
        CPngButton* button = Button(id);
        button->SetFrameMode(0, 0, false);
        button->SetChecked(false, true);
    }
}

void KeyboardMap::RefreshGKeyMarks(ConfigSets& sets, int activeProfile, bool bankB) {
    // Held until the last mark is set, so all the marks come from one state of the configuration.
    ConfigLock lock(sets.WorkingConfigLock);
    if (!sets.WorkingConfig.image) return;
    // A negative profile reads the first block: -1 becomes 0.
    const auto block = sets.WorkingConfig.image->Block(std::max(activeProfile, 0));
    for (std::size_t n = 0; n < kGKeyButtonCount; ++n) {
        const KeyRecord& record = block[GKeyRecord(static_cast<int>(n), bankB)];
        SetMarked(GKeyButtons[n].controlId, record.kind != 0);
    }
}

// Marks are not touched: after a bank change RefreshGKeyMarks has to be called with the same bank.
void KeyboardMap::ShowGKeyBank(bool bankB) {
    // Bank B: the over image for the four ordinary faces and the normal image when checked; bank A the reverse.
    const QImage* lit = bankB ? faces_.over : faces_.normal;
    const QImage* unlit = bankB ? faces_.normal : faces_.over;
    Button(kBankIndicator)->SetFacesOnly(lit, lit, lit, lit, unlit, true);
    const QString letter = bankB ? QStringLiteral("B") : QStringLiteral("A");
    for (std::size_t n = 0; n < kGKeyButtonCount; ++n) {
        CPngButton* button = Button(GKeyButtons[n].controlId);
        // In bank B the first G key reads "B1" and the fifth "B5"; from the sixth on the text is
        // empty.
        button->setText(static_cast<int>(n) < kCaptionedGKeys ? letter + QString::number(n + 1) : QString());
        button->update();
    }
}

void KeyboardMap::SetHighlighted(int controlId, bool highlighted) {
    CPngButton* button = Button(controlId);
    if (button == nullptr) return;
    if (highlighted) {
        // The checked face becomes the over image too, so a marked key shows its highlight.
        button->SetFacesOnly(faces_.over, faces_.over, faces_.down, faces_.normal, faces_.over, false);
    } else {
        // The same faces as ordinary in Place; the two have to be changed together.
        button->SetFacesOnly(faces_.normal, faces_.over, faces_.down, faces_.normal, faces_.disable, true);
    }
}

void KeyboardMap::ApplyFlipView(int value) {
    // Only 1 flips the view: the F keys in the range go off and the D buttons on; any other value
    // does the reverse.
    const bool flipped = value == 1;
    for (int id = kFirstFKey; id <= kLastFlippedFKey; ++id) Button(id)->setEnabled(!flipped);
    for (int id = kFirstDButton; id <= kLastDButton; ++id) Button(id)->setEnabled(flipped);
}

bool KeyboardMap::IsMarked(int controlId) const {
    const CPngButton* button = Button(controlId);
    return button != nullptr && button->IsChecked();
}

int KeyboardMap::ProfileFlag(int controlId, int profile) const {
    const auto it = profileFlags_.find(controlId);
    // An unknown id or a profile outside 0 to kProfileFlagCount - 1 reads as 0, just like a flag
    // never set.
    if (it == profileFlags_.end() || profile < 0 || profile >= kProfileFlagCount) return 0;
    return it->second[static_cast<std::size_t>(profile)];
}

void KeyboardMap::SetProfileFlag(int controlId, int profile, int value) {
    const auto it = profileFlags_.find(controlId);
    if (it == profileFlags_.end() || profile < 0 || profile >= kProfileFlagCount) return;
    it->second[static_cast<std::size_t>(profile)] = value;
}

}  // namespace tessel
