#include "ui/main/repaint_chains.h"

#include <QPixmap>

#include "config/key_button_map.h"
#include "ui/framework/skin_placement.h"

namespace tessel {

namespace {

// The cut-outs of the arrow picture.
constexpr const char* kArrowSection = "BUTTONINFO2";

void Draw(CPngButton* button) {
    if (button != nullptr) button->update();
}

}  // namespace

RepaintChains::RepaintChains(QWidget& window, KeyboardMap& keys, std::function<int()> flipValue)
    : keys_(keys), flipValue_(std::move(flipValue)), left_(&window), right_(&window) {}

void RepaintChains::Install(const std::string& layoutFile, const QImage* arrows) {
    layoutFile_ = layoutFile;
    arrows_ = arrows;
    leftShown_.clear();
    rightShown_.clear();
    PlaceControl(left_, layoutFile, kSkinButtonSection, "LEFT_ARROW");
    PlaceControl(right_, layoutFile, kSkinButtonSection, "RIGHT_ARROW");
    keys_.Button(KeyboardMap::kBankIndicator)->SetAfterDrawCallback([this](CPngButton*, bool) {
        AfterBankIndicator();
    });
    keys_.Button(kEnterKey)->SetAfterDrawCallback([this](CPngButton*, bool) { AfterEnter(); });
    keys_.Button(KeyboardMap::kFlip0)->SetAfterDrawCallback([this](CPngButton*, bool) { AfterFlip0(); });
    // A flip button drawn in another face (hovered, pressed) leaves its arrow as it is.
    keys_.Button(KeyboardMap::kFlip1)->SetAfterDrawCallback([this](CPngButton*, bool normalFace) {
        if (normalFace) DrawArrow(left_, leftShown_, "UP_ARROW_LEFT", "DOWN_ARROW_LEFT");
    });
    keys_.Button(KeyboardMap::kFlip2)->SetAfterDrawCallback([this](CPngButton*, bool normalFace) {
        if (normalFace) DrawArrow(right_, rightShown_, "UP_ARROW_RIGHT", "DOWN_ARROW_RIGHT");
    });
}

void RepaintChains::AfterBankIndicator() {
    for (const GKeyButton& g : GKeyButtons) Draw(keys_.Button(g.controlId));
}

void RepaintChains::AfterEnter() { Draw(keys_.Button(kRightBracketKey)); }

void RepaintChains::AfterFlip0() {
    if (flipValue_() == 0) {
        for (int id = KeyboardMap::kFirstFKey; id <= kLastFKey; ++id) Draw(keys_.Button(id));
    } else {
        for (int id = KeyboardMap::kFirstDButton; id <= KeyboardMap::kLastDButton; ++id) Draw(keys_.Button(id));
        Draw(keys_.Button(kLastFKey));
    }
    Draw(keys_.Button(KeyboardMap::kFlip1));
    Draw(keys_.Button(KeyboardMap::kFlip2));
}

// The cut-out is changed only when the view changed: a label drawn over a flip button would otherwise have the
// button drawn again, and its arrow again, without end.
void RepaintChains::DrawArrow(QLabel& arrow, std::string& shown, const char* upKey, const char* downKey) {
    if (arrows_ == nullptr || arrows_->isNull()) return;  // not decoded yet: drawn once it is
    const std::string key = std::string(flipValue_() == 1 ? upKey : downKey) + "1";
    if (key == shown) return;
    shown = key;
    const SkinRect r = ReadSkinRect(layoutFile_, kArrowSection, key);
    const QRect cut(r.x, r.y, r.w, r.h);
    if (cut.isEmpty() || !arrows_->rect().contains(cut)) {
        arrow.hide();  // nothing of the skin's to show: no stray picture
        return;
    }
    arrow.setPixmap(QPixmap::fromImage(arrows_->copy(cut)));
    arrow.show();
}

void RepaintChains::SetFlipTips(const QString& showD, const QString& showF) {
    showD_ = showD;
    showF_ = showF;
    ShowFlipTips();
}

void RepaintChains::ShowFlipTips() {
    const QString& tip = flipValue_() == 1 ? showF_ : showD_;
    for (int id : {KeyboardMap::kFlip1, KeyboardMap::kFlip2})
        if (CPngButton* button = keys_.Button(id)) button->SetTooltip(tip, true);
    left_.setToolTip(tip);
    right_.setToolTip(tip);
}

}  // namespace tessel
