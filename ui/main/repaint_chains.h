// The buttons of the keyboard picture that overlap others repaint those others after themselves: after AB the
// nine G keys, after Enter the right bracket, after Flip0 the F row (or D1..D6) and the two flip buttons. After a
// flip button is drawn in its ordinary face, its arrow picture is drawn beside it: pointing up while the flipped
// row is shown, down otherwise, cut from the skin's arrow picture; an arrow the skin has no picture for is not
// shown. The flip buttons and their arrows say in their tooltips which row a click shows.
#pragma once

#include <QLabel>
#include <QObject>
#include <functional>
#include <string>

#include "ui/main/keyboard_map.h"

namespace tessel {

class RepaintChains {
public:
    static constexpr int kEnterKey = 1070;
    static constexpr int kRightBracketKey = 1055;
    static constexpr int kLastFKey = 1014;  // F5: drawn after Flip0 in both views
    static constexpr int kLeftArrow = 1132, kRightArrow = 1133;

    // flipValue gives the stored flip view (0 or 1) when an arrow is drawn.
    RepaintChains(QWidget& window, KeyboardMap& keys, std::function<int()> flipValue);

    // Places the two arrow pictures from the layout file and hooks the after-draw callbacks of AB, Enter and
    // Flip0..2. arrows is the decoded arrow picture (kept by the window; may be empty).
    void Install(const std::string& layoutFile, const QImage* arrows);

    // The tooltips of the flip buttons and arrows: showD while F1..F4 are shown, showF while D1..D6 are.
    void SetFlipTips(const QString& showD, const QString& showF);
    // Brings the tooltips in line with the view (after each flip).
    void ShowFlipTips();

    // Which cut-out of the arrow picture each arrow shows ("UP_ARROW_LEFT1", ...; empty before the first draw).
    const std::string& LeftArrowShown() const { return leftShown_; }
    const std::string& RightArrowShown() const { return rightShown_; }
    QLabel& Arrow(int controlId) { return controlId == kLeftArrow ? left_ : right_; }

private:
    void AfterBankIndicator();
    void AfterEnter();
    void AfterFlip0();
    void DrawArrow(QLabel& arrow, std::string& shown, const char* upKey, const char* downKey);

    KeyboardMap& keys_;
    std::function<int()> flipValue_;
    std::string layoutFile_;
    const QImage* arrows_ = nullptr;
    QLabel left_, right_;
    std::string leftShown_, rightShown_;
    QString showD_, showF_;
};

}  // namespace tessel
