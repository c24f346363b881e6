// The keyboard picture of the main window: one image button per key (KeyButtonMap), per G key (GKeyButtons),
// Fn, D1..D6 and the lock indicators, placed from the skin. It shows the configuration model's marks and
// tooltips, the G-key bank, and which key the editor is working on; a click reports the button's control id.
#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "config/config_locks.h"
#include "config/key_mark_sink.h"
#include "ui/framework/png_button.h"
#include "ui/framework/skin_placement.h"

namespace tessel {

// The four main state images whose cut-outs are the buttons' faces.
struct MainFaces {
    const QImage* normal = nullptr;
    const QImage* over = nullptr;
    const QImage* down = nullptr;
    const QImage* disable = nullptr;
};

class KeyboardMap : public QObject, public KeyMarkSink {
    Q_OBJECT
public:
    static constexpr int kCapsIndicator = 1125, kNumIndicator = 1126, kScrollIndicator = 1127, kBankIndicator = 1128;
    static constexpr int kFirstDButton = 1016, kLastDButton = 1021;
    static constexpr int kFirstFKey = 1010, kLastFlippedFKey = 1013;  // F1..F4 give way to D1..D6 when flipped
    static constexpr int kFlip0 = 1129, kFlip1 = 1130, kFlip2 = 1131;
    // Flags a button keeps for each of the three profiles (per-key colour editing uses them).
    static constexpr int kProfileFlagCount = 3;

    // Creates the buttons as children of window. pendingChanges receives SetChangesPending.
    KeyboardMap(QWidget& window, std::function<void(bool)> pendingChanges);
    ~KeyboardMap() override;

    // Places every button from the layout file with the ordinary faces.
    void Place(const std::string& layoutFile, const MainFaces& faces);

    // KeyMarkSink: marks, tooltips, redraw, pending-changes flag.
    void SetMarked(int controlId, bool marked) override;
    void SetTooltip(int controlId, const std::string& text) override;
    // A remapped key shows what it does in a second caption (the short name tesselctl uses); a default record
    // takes it away.
    void SetAssignment(int controlId, const KeyRecord& record, std::span<const MacroRecord> macros) override;
    void RedrawKeyboard() override;
    void SetChangesPending(bool pending) override;

    // Every G-key button, key button and Fn: colour frame off and mark off.
    void ClearKeyFrames();
    // Marks each G key whose record (of bank A or B) in the active profile's block is assigned. Takes
    // WorkingConfigLock. An unknown active profile reads block 0.
    void RefreshGKeyMarks(ConfigSets& sets, int activeProfile, bool bankB);
    // The AB indicator's faces and the G-key captions "A1".."A5" or "B1".."B5" (G6..G9 without caption).
    void ShowGKeyBank(bool bankB);
    // The flip view: F1..F4 enabled for 0, D1..D6 for 1.
    void ApplyFlipView(int value);
    // The clicked key gets the highlighted faces while the editor works on it; false gives them back.
    void SetHighlighted(int controlId, bool highlighted);

    CPngButton* Button(int controlId) const;
    bool IsMarked(int controlId) const;
    int ProfileFlag(int controlId, int profile) const;
    void SetProfileFlag(int controlId, int profile, int value);

signals:
    // A key, G-key, Fn or D button was clicked.
    void KeyClicked(int controlId);
    // Flip1 or Flip2 was clicked.
    void FlipClicked();

private:
    CPngButton& Make(int controlId);
    void PlaceKey(CPngButton& button, const std::string& layoutFile, const std::string& key, const FaceSet& faces);

    QWidget& window_;
    std::function<void(bool)> pendingChanges_;
    std::map<int, std::unique_ptr<CPngButton>> buttons_;
    std::map<int, std::array<int, kProfileFlagCount>> profileFlags_;
    MainFaces faces_;
};

}  // namespace tessel
